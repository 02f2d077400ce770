// The web page in Debian's Chromium, against what intro-capture records of the same show on the
// virtual machine. Modes:
//   show      the whole show on Playwright's fake clock, in seconds: the text grid during and at
//             the end of the report, the canvas at instants inside pauses of every kind of scene
//             (the random ones included), exit code 0, no request but the page, the file's size;
//             and the page served over HTTP
//   break     Ctrl-C in the text phase and in the graphics show
//   layout    the screen's size in windows of several sizes, and fullscreen
//   realtime  one whole show on the real clock: its wall time against the timeline
// Usage: node page_test.js MODE PAGE_HTML INTRO_CAPTURE WORK_DIR
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');

const [mode, pagePath, capturePath, workDir] = process.argv.slice(2);
const kStartTime = '12:34:56.78';
// The page's clock starts at this instant of a day in UTC, the time of day given to the capture.
const kStartDate = new Date(`2026-03-01T${kStartTime}0Z`);
const kLargestPageBytes = 100 * 1000;
const kColumns = 80;
const kRows = 25;

function findOnPath(name) {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder, name);
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error(`${name} is not on PATH (scripts/setup installs Debian's chromium)`);
}

function capture(outDir, stillMs = []) {
  const stills = stillMs.flatMap((ms) => ['--still', String(ms)]);
  execFileSync(capturePath, ['--time', kStartTime, '--out', outDir, ...stills]);
  const table = (name) =>
    fs.readFileSync(path.join(outDir, name), 'utf8').trim().split('\n').slice(1)
      .map((line) => line.split('\t'));
  return {
    report: fs.readFileSync(path.join(outDir, 'report.txt'), 'utf8'),
    calls: table('timeline.tsv').map(([call, name, start, end]) =>
      ({ call: +call, name, startMs: +start, endMs: +end })),
    reportPauses: table('report-pauses.tsv').map(([start, ms, column, row]) =>
      ({ startMs: +start, ms: +ms, column: +column, row: +row })),
  };
}

// The RGB of every pixel of one of intro-capture's pictures: 8-bit indexed, not interlaced.
function readIndexedPng(file) {
  const png = fs.readFileSync(file);
  let width = 0;
  let height = 0;
  let palette = null;
  const compressed = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.deepEqual([data[8], data[9], data[12]], [8, 3, 0], `${file}: not 8-bit indexed`);
    } else if (type === 'PLTE') {
      palette = data;
    } else if (type === 'IDAT') {
      compressed.push(data);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = Buffer.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; ++x) {
      const left = x > 0 ? row[x - 1] : 0;
      const up = previous[x];
      const upLeft = x > 0 ? previous[x - 1] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return a <= b && a <= c ? left : b <= c ? up : upLeft;
      };
      const predictor = [0, left, up, (left + up) >> 1, paeth()][filter];
      row[x] = (row[x] + predictor) & 0xff;
      palette.copy(rgb, (y * width + x) * 3, row[x] * 3, row[x] * 3 + 3);
    }
    previous = row;
  }
  return { width, height, rgb };
}

async function launch() {
  return chromium.launch({ executablePath: findOnPath('chromium') });
}

// A page whose clock stands still at the show's start until the test moves it. Every request
// it makes is logged.
async function openPage(browser, { fakeClock, url = `${pathToFileURL(pagePath).href}?play` }) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 1024 }, timezoneId: 'UTC',
  });
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  if (fakeClock) {
    await page.clock.install({ time: new Date(kStartDate.getTime() - 1000) });
    await page.clock.pauseAt(kStartDate);
  }
  await page.addInitScript(() => {
    // When the console first shows and when the programme ends, on the page's own clock.
    window.introTimes = {};
    new MutationObserver(() => {
      const grid = document.getElementById('console');
      if (window.introTimes.shownMs === undefined && grid && grid.textContent !== '') {
        window.introTimes.shownMs = performance.now();
      }
      if (window.introTimes.endedMs === undefined && document.documentElement.dataset.exitCode) {
        window.introTimes.endedMs = performance.now();
      }
    }).observe(document, { subtree: true, childList: true, attributes: true });
  });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('console').textContent !== '');
  return { page, requests, errors, url };
}

// The console as the page shows it: 25 rows of 80 characters, and where its cursor stands.
async function readGrid(page) {
  return page.evaluate(() => {
    const grid = document.getElementById('console');
    const cursor = grid.querySelector('.cursor');
    const range = document.createRange();
    range.setStart(grid, 0);
    range.setEndBefore(cursor);
    const at = range.toString().length;
    return {
      text: grid.textContent, shown: !grid.hidden, column: (at % 81) + 1, row: Math.floor(at / 81) + 1,
    };
  });
}

function screenOf(rows) {
  const lines = rows.map((row) => row.padEnd(kColumns));
  while (lines.length < kRows) lines.push(' '.repeat(kColumns));
  return lines.join('\n');
}

function reportRows(report) {
  return report.split('\n').slice(0, kRows);
}

// The number of canvas pixels that differ from the still, and the first of them.
async function compareCanvas(page, still) {
  return page.evaluate(([expectedBase64]) => {
    const canvas = document.getElementById('picture');
    if (canvas.hidden) return { differing: -1 };
    const expected = Uint8Array.from(atob(expectedBase64), (ch) => ch.charCodeAt(0));
    const shown = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let differing = 0;
    let first = null;
    for (let pixel = 0; pixel < 640 * 480; ++pixel) {
      const [r, g, b] = [shown[pixel * 4], shown[pixel * 4 + 1], shown[pixel * 4 + 2]];
      const e = expected.subarray(pixel * 3, pixel * 3 + 3);
      if (r !== e[0] || g !== e[1] || b !== e[2]) {
        if (!first) first = { x: pixel % 640, y: Math.floor(pixel / 640), shown: [r, g, b], expected: [...e] };
        ++differing;
      }
    }
    return { differing, first };
  }, [still.rgb.toString('base64')]);
}

function onlyThePage(opened) {
  assert.deepEqual([...new Set(opened.requests)], [opened.url], 'the page made requests of its own');
  assert.deepEqual(opened.errors, [], 'the page reported errors');
}

// Instants inside pauses, away from any pause's ends: each scene's pause length is given, and
// an instant is that many whole pauses plus a half into the scene.
function graphicsInstants(record) {
  const into = (call, ms) => Math.round(record.calls[call].startMs + ms);
  return [
    { what: 'centre line growing', atMs: into(2, 100 * 20 + 10) },
    { what: 'title card', atMs: into(4, 3000) },
    { what: 'fountain (random)', atMs: into(5, 120 * 70 + 35) },
    { what: 'closing frame', atMs: into(6, 60 * 30 + 15) },
    { what: 'bouncing line (random)', atMs: into(7, 200 * 50 + 25) },
    { what: 'line snakes of 10 on white (random)', atMs: into(9, 400 * 50 + 25) },
    { what: 'line snakes of 15 on black (random)', atMs: into(11, 700 * 50 + 25) },
    { what: 'second caption card', atMs: into(13, 2500) },
    { what: 'square spiral', atMs: into(14, 120 * 10 + 5) },
    { what: 'credits in the flickered red (random)', atMs: into(16, 2500) },
    { what: 'finished credits card', atMs: into(16, 5000 + 9 * 2000 + 4000) },
  ];
}

async function testShow() {
  const size = fs.statSync(pagePath).size;
  assert.ok(size <= kLargestPageBytes, `the page is ${size} bytes, over ${kLargestPageBytes}`);
  console.log(`page: ${size} bytes`);

  const timeline = capture(path.join(workDir, 'timeline'));
  const instants = graphicsInstants(timeline);
  const record = capture(path.join(workDir, 'stills'), instants.map((instant) => instant.atMs));
  const rows = reportRows(record.report);
  const pauseAt = (atMs) => record.reportPauses.find((pause) =>
    pause.startMs < atMs && atMs < pause.startMs + pause.ms);
  const entry4Row = rows[6];
  const reportMoments = [
    { what: 'spinner on its third frame', atMs: 10250, screen: screenOf([...rows.slice(0, 3), '-']) },
    { what: 'seven dots of the fourth step', atMs: 32750 + 6 * 600 + 300,
      screen: screenOf([...rows.slice(0, 6), entry4Row.slice(0, 29 + 7)]) },
    { what: 'end of the report', atMs: record.calls[0].endMs - 1, screen: rows.join('\n') },
  ];

  const browser = await launch();
  try {
    const opened = await openPage(browser, { fakeClock: true });
    const { page } = opened;
    let nowMs = 0;
    const runTo = async (atMs) => {
      await page.clock.runFor(atMs - nowMs);
      nowMs = atMs;
    };
    for (const moment of reportMoments) {
      await runTo(moment.atMs);
      const grid = await readGrid(page);
      const pause = pauseAt(moment.atMs);
      assert.equal(grid.text, moment.screen, `text grid at ${moment.atMs} ms (${moment.what})`);
      assert.deepEqual([grid.column, grid.row], [pause.column, pause.row],
        `cursor at ${moment.atMs} ms (${moment.what})`);
      console.log(`text grid at ${moment.atMs} ms (${moment.what}): equal, cursor ${grid.column},${grid.row}`);
    }
    for (const instant of instants) {
      await runTo(instant.atMs);
      const still = readIndexedPng(path.join(workDir, 'stills', `still-${instant.atMs}.png`));
      const result = await compareCanvas(page, still);
      assert.equal(result.differing, 0,
        `canvas at ${instant.atMs} ms (${instant.what}): ${JSON.stringify(result)}`);
      console.log(`canvas at ${instant.atMs} ms (${instant.what}): all 307200 pixels equal`);
    }
    await runTo(Math.ceil(record.calls[17].endMs) + 100);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), '0');
    const grid = await readGrid(page);
    assert.deepEqual(grid, { text: screenOf([]), shown: true, column: 1, row: 1 },
      'after the show: a cleared text screen');
    onlyThePage(opened);
    console.log('whole show: exit code 0, the text screen cleared, no request but the page');

    // Playing again starts the programme afresh, in a new instance of the show.
    await page.click('#again');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), undefined);
    await page.clock.runFor(reportMoments[0].atMs);
    assert.equal((await readGrid(page)).text, reportMoments[0].screen, 'played again');
    onlyThePage(opened);
    console.log('played again: the report starts afresh');

    // From a static server too, with nothing fetched but the page.
    const server = http.createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end(fs.readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const served = await openPage(browser, {
        fakeClock: true, url: `http://127.0.0.1:${server.address().port}/intro.html?play`,
      });
      await served.page.clock.runFor(reportMoments[0].atMs);
      assert.equal((await readGrid(served.page)).text, reportMoments[0].screen, 'served page');
      onlyThePage(served);
      console.log('served over HTTP: plays, no request but the page');
    } finally {
      server.close();
    }
  } finally {
    await browser.close();
  }
}

async function testBreak() {
  const record = capture(path.join(workDir, 'break'));
  const rows = reportRows(record.report);
  const fountainMs = Math.round(record.calls[5].startMs + 40 * 70 + 35);
  const cases = [
    // The next write after the pause is the eighth dot of the fourth step, at column 37.
    { what: 'during the report', atMs: 32750 + 6 * 600 + 300, runMs: 300,
      screen: screenOf([...rows.slice(0, 6), `${rows[6].slice(0, 36)}^C`]), cursor: [1, 8] },
    { what: 'during the graphics show', atMs: fountainMs, runMs: 30,
      screen: screenOf([]), cursor: [1, 1] },
  ];
  const browser = await launch();
  try {
    for (const breakCase of cases) {
      const opened = await openPage(browser, { fakeClock: true });
      const { page } = opened;
      await page.clock.runFor(breakCase.atMs);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), undefined);
      await page.keyboard.press('Control+c');
      await page.clock.runFor(breakCase.runMs);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), '255',
        breakCase.what);
      const grid = await readGrid(page);
      assert.deepEqual(grid, { text: breakCase.screen, shown: true,
        column: breakCase.cursor[0], row: breakCase.cursor[1] }, breakCase.what);
      assert.equal(await page.evaluate(() => document.getElementById('picture').hidden), true);
      onlyThePage(opened);
      console.log(`Ctrl-C ${breakCase.what}: exit code 255, the screen as a terminal leaves it`);
      await page.context().close();
    }
  } finally {
    await browser.close();
  }
}

// The screen's size in CSS pixels for a window of each size (device pixel ratio 1): the largest
// whole multiple of 640x480 that fits, else the largest 4:3 that fits; F and the button put the
// stage in fullscreen and take it out.
async function testLayout() {
  const cases = [
    { window: [1280, 1024], screen: [1280, 960] },
    { window: [1000, 700], screen: [640, 480] },
    { window: [2000, 1500], screen: [1920, 1440] },
    { window: [500, 700], screen: [500, 375] },
    { window: [600, 300], screen: [400, 300] },
  ];
  const browser = await launch();
  try {
    const opened = await openPage(browser, { fakeClock: true });
    const { page } = opened;
    const screenSize = () => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return [box.width, box.height];
    };
    for (const layoutCase of cases) {
      await page.setViewportSize({ width: layoutCase.window[0], height: layoutCase.window[1] });
      // The page lays itself out again at the resize event, which comes with the next frame.
      await page.waitForFunction(`(${screenSize})().join() === '${layoutCase.screen}'`, null,
        { timeout: 2000 }).catch(() => {});
      assert.deepEqual(await page.evaluate(screenSize), layoutCase.screen,
        `window ${layoutCase.window}`);
    }
    for (const [action, fullscreen] of [['key', 'stage'], ['key', null], ['button', 'stage']]) {
      if (action === 'key') await page.keyboard.press('f');
      else await page.click('#fullscreen');
      await page.waitForFunction((expected) => (document.fullscreenElement?.id ?? null) === expected,
        fullscreen);
    }
    onlyThePage(opened);
    console.log('layout: whole multiples where they fit, else fit, at 4:3; F and the button toggle fullscreen');
  } finally {
    await browser.close();
  }
}

async function testRealTime() {
  const record = capture(path.join(workDir, 'realtime'));
  const timelineMs = record.calls[17].endMs;
  const browser = await launch();
  try {
    const opened = await openPage(browser, { fakeClock: false });
    await opened.page.waitForFunction(() => window.introTimes.endedMs !== undefined,
      null, { timeout: timelineMs * 1.1 + 10000, polling: 1000 });
    const times = await opened.page.evaluate(() => window.introTimes);
    const wallMs = times.endedMs - times.shownMs;
    const drift = (wallMs - timelineMs) / timelineMs;
    console.log(`whole show: ${(wallMs / 1000).toFixed(3)} s on the wall clock, ` +
      `${(timelineMs / 1000).toFixed(3)} s of timeline, drift ${((wallMs - timelineMs) / 1000).toFixed(3)} s ` +
      `(${(drift * 100).toFixed(3)}%)`);
    assert.equal(await opened.page.evaluate(() => document.documentElement.dataset.exitCode), '0');
    assert.ok(Math.abs(drift) <= 0.005, 'the show strays more than 0.5% from its timeline');
    onlyThePage(opened);
  } finally {
    await browser.close();
  }
}

const modes = { show: testShow, break: testBreak, layout: testLayout, realtime: testRealTime };
if (!fs.existsSync(pagePath)) {
  console.error(`no web page at ${pagePath}: build it with scripts/build-web`);
  process.exit(1);
}
fs.mkdirSync(workDir, { recursive: true });
modes[mode]().catch((error) => {
  console.error(error);
  process.exit(1);
});
