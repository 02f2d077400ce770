// The processor time the web page costs in Debian's Chromium (headless), played on the real
// clock: the time of all the browser's processes over 60 s windows of a blank page, the report,
// two stretches of the graphics show and the finished page, in one run of about seven minutes,
// against the blank page. Run by hand, with the web tests' driver installed (scripts/test does
// that):
//   NODE_PATH=build/web-driver/node_modules node bench/web_cost.js build-web/intro.html
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const [pagePath] = process.argv.slice(2);
const kWindowMs = 60000;
const kTicksPerSecond = 100;

// The processes descended from this one, the browser's.
function browserProcesses() {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(+entry, +stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch {
      // Gone meanwhile.
    }
  }
  const descends = (pid) => {
    for (let up = parents.get(pid); up !== undefined; up = parents.get(up)) {
      if (up === process.pid) return true;
    }
    return false;
  };
  return [...parents.keys()].filter(descends);
}

// Ticks of processor time (user and system) of the browser's processes, by process.
function ticks() {
  const byProcess = new Map();
  for (const pid of browserProcesses()) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      byProcess.set(pid, +fields[11] + +fields[12]);
    } catch {
      // Gone meanwhile.
    }
  }
  return byProcess;
}

// The share of one core the browser took over the next 60 s.
async function measure(what) {
  const before = ticks();
  await new Promise((resolve) => setTimeout(resolve, kWindowMs));
  let spent = 0;
  for (const [pid, now] of ticks()) spent += now - (before.get(pid) ?? 0);
  const percent = (spent / kTicksPerSecond / (kWindowMs / 1000)) * 100;
  console.log(`${what.padEnd(40)} ${percent.toFixed(2)}% of one core`);
  return percent;
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 1024 } });
    await page.goto('about:blank');
    // Past the browser's own start.
    await new Promise((resolve) => setTimeout(resolve, 15000));
    const blank = await measure('blank page');
    const startMs = Date.now();
    await page.goto(`${pathToFileURL(path.resolve(pagePath)).href}?play`);
    const at = (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, startMs + ms - Date.now())));
    await at(20000);
    const report = await measure('report (20 to 80 s)');
    await at(115000);
    const graphics = await measure('graphics: title card to bouncing line (115 to 175 s)');
    await at(190000);
    const snakes = await measure('graphics: line snakes (190 to 250 s)');
    await page.waitForFunction(() => document.documentElement.dataset.exitCode !== undefined,
      null, { timeout: 400000, polling: 5000 });
    await at(330000);
    const finished = await measure('finished page (330 to 390 s)');
    console.log(`above the blank page: report ${(report - blank).toFixed(2)}%, graphics ` +
      `${(graphics - blank).toFixed(2)}% and ${(snakes - blank).toFixed(2)}%, finished page ` +
      `${(finished - blank).toFixed(2)}%`);
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
