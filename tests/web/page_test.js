// The web page in Debian's Chromium (and Firefox), against what intro-capture records of the
// same show on the virtual machine. Modes:
//   show      the whole show on Playwright's fake clock, in seconds: the text grid and the rows told
//             to screen readers during and at the end of the report, the canvas at instants inside
//             pauses of every kind of scene (the random ones included) and at refreshes of the
//             palette flicker, exit code 0, no request but the page, the file's size; and the page
//             served over HTTP
//   break     Ctrl-C and the Stop button (tapped on a touch screen) in the text phase and the show
//   layout    the screen's size in windows and on phones, its panel never over it, and fullscreen
//   motion    the poster with its notice of flashing light; reduced motion holding the flicker
//   hidden    a hidden page standing still and going on where it stood
//   late      timers that all wake late: the show keeps its timeline
//   quiet     what wakes the page in pauses and once it has ended; no code evaluated from strings
//   firefox   Debian's Firefox through puppeteer-core: the page plays, the title card, which stays
//             while the page is behind another tab, exit code 0
//   guest     in a frame of another origin 2,500 px down a host page: no focus taken, the host
//             unscrolled, Fullscreen only where the frame allows it; top-level the focus on Play,
//             Stop, then Play again, and the start of the graphics and the end told (Chromium and
//             Firefox)
//   policies  served with a Content-Security-Policy without 'wasm-unsafe-eval' and with
//             `default-src 'self'`: a message on the poster in place of Play (Chromium and Firefox)
//   print     printed to PDF on A4: one page, the whole title card, the title, no control
//   reach     axe-core in every state on a desktop and on phones, the prompt to turn an upright
//             phone, and Ctrl-C copying what is selected
//   video     intro-capture's webm of the palette flicker in both browsers (<video>, seek, canvas):
//             within 1 of the stills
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
// The browser drivers, which scripts/setup installs with the test tools.
function requireDriver(name) {
  try {
    return require(name);
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    throw new Error(`${name} is not installed: INTRO_TEST_PACKAGES=1 scripts/setup installs it ` +
      "into the build's web-driver/ (npm ci)");
  }
}
const { chromium } = requireDriver('playwright-core');

const [mode, pagePath, capturePath, workDir] = process.argv.slice(2);
const kStartTime = '12:34:56.78';
// The page's clock starts at this instant of a day in UTC, the time of day given to the capture.
const kStartDate = new Date(`2026-03-01T${kStartTime}0Z`);
const kLargestPageBytes = 100 * 1000;
const kColumns = 80;
const kRows = 25;
const kEndings = { 0: 'The intro has ended (exit code 0).', 255: 'Stopped by Ctrl-C (exit code 255).' };

function findOnPath(name) {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder, name);
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error(
    `${name} is not installed: INTRO_TEST_PACKAGES=1 scripts/setup installs Debian's ${name}`);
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

// Debian's Firefox, driven by puppeteer-core over WebDriver BiDi, in a profile of its own that
// goes with it.
async function launchFirefox() {
  const puppeteer = requireDriver('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(workDir, 'firefox-profile-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', executablePath: findOnPath('firefox-esr'),
    userDataDir: profile,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The tests that run in both browsers open pages through this: `open(url, viewport)` gives a
// page whose evaluate, frames and keyboard the two drivers share.
async function launchNamed(name) {
  if (name === 'Chromium') {
    const browser = await launch();
    return {
      name,
      async open(url, viewport = { width: 1280, height: 1024 }) {
        const page = await (await browser.newContext({ viewport })).newPage();
        await page.goto(url);
        return page;
      },
      close: () => browser.close(),
    };
  }
  const browser = await launchFirefox();
  return {
    name,
    async open(url, viewport = { width: 1280, height: 1024 }) {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.goto(url);
      return page;
    },
    close: () => browser.close(),
  };
}

// Runs `test(browser)` with Chromium's, then with Firefox's.
async function inBothBrowsers(test) {
  for (const name of ['Chromium', 'Firefox']) {
    const browser = await launchNamed(name);
    try {
      await test(browser);
    } finally {
      await browser.close();
    }
  }
}

// Waits on the real clock for `condition(arg)` in the page (or frame) to hold.
async function until(page, condition, arg, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await page.evaluate(condition, arg))) {
    assert.ok(Date.now() < deadline, `timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A server on 127.0.0.1 for the page and the pages around it: `routes` maps each path to the
// body served there and the headers served with it.
async function serve(routes) {
  const server = http.createServer((request, response) => {
    const route = routes[new URL(request.url, 'http://127.0.0.1').pathname];
    response.writeHead(route ? 200 : 404, { 'content-type': 'text/html', ...route?.headers });
    response.end(route?.body ?? '');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// A page whose clock stands still at the show's start until the test moves it. Every request
// it makes is logged. `query` is the page's URL parameters (by default it skips the poster),
// `contextOptions` the browser context's (a phone's screen, reduced motion) and `initScript` runs
// in the page before its own scripts.
async function openPage(browser, {
  fakeClock, query = '?play', contextOptions = {}, initScript = null, url = null,
}) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 1024 }, timezoneId: 'UTC', ...contextOptions,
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
  if (initScript) await page.addInitScript(...[initScript].flat());
  const pageUrl = url ?? `${pathToFileURL(pagePath).href}${query}`;
  await page.goto(pageUrl);
  if (query.includes('play')) {
    await page.waitForFunction(() => document.getElementById('console').textContent !== '');
  }
  return { page, requests, errors, url: pageUrl };
}

// Moves a page's fake clock on to `atMs` after the start it was opened at.
function clockRunner(page) {
  let nowMs = 0;
  return async (atMs) => {
    await page.clock.runFor(atMs - nowMs);
    nowMs = atMs;
  };
}

// The console as the page shows it: 25 rows of 80 characters, and the cell its cursor stands on.
async function readGrid(page) {
  return page.evaluate(([columns, rows]) => {
    const grid = document.getElementById('console');
    const box = grid.getBoundingClientRect();
    const cursor = grid.querySelector('.cursor').getBoundingClientRect();
    return {
      text: [...grid.querySelectorAll('div')].map((row) => row.textContent).join('\n'),
      shown: !grid.hidden,
      column: grid.hidden ? null : Math.round(((cursor.left - box.left) * columns) / box.width) + 1,
      row: grid.hidden ? null : Math.round(((cursor.top - box.top) * rows) / box.height) + 1,
    };
  }, [kColumns, kRows]);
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

async function expectCanvas(page, stillFile, what) {
  const result = await compareCanvas(page, readIndexedPng(stillFile));
  assert.equal(result.differing, 0, `canvas at ${what}: ${JSON.stringify(result)}`);
  console.log(`canvas at ${what}: all 307200 pixels equal`);
}

// The rows the page has told screen readers, in order.
async function readReportLog(page) {
  return page.evaluate(() => {
    const log = document.getElementById('report-log');
    return log.getAttribute('aria-live') === 'polite' ? [...log.children].map((row) => row.textContent) : null;
  });
}

function onlyThePage(opened) {
  assert.deepEqual([...new Set(opened.requests)], [opened.url], 'the page made requests of its own');
  assert.deepEqual(opened.errors, [], 'the page reported errors');
}

// The palette flicker follows the spiral's 150 pauses of 10 ms and waits for a refresh of the
// 60 Hz grid before each of its passes but the first, to the end of the scene. Its instants fall
// half-way between refreshes: after the first it waits for, the next, one in the middle and the
// last before the scene ends.
function flickerInstants(record) {
  const refreshMs = 1000 / 60;
  const first = Math.ceil((record.calls[14].startMs + 150 * 10) / refreshMs);
  const last = Math.round(record.calls[14].endMs / refreshMs) - 1;
  return [first, first + 1, first + 70, last].map((refresh) => ({
    what: `palette flicker, refresh ${refresh}`, atMs: Math.round(refresh * refreshMs + refreshMs / 2),
  }));
}

// Instants inside pauses, away from any pause's ends: each scene's pause length is given, and
// an instant is that many whole pauses plus a half into the scene. A still is the screen as of
// the last refresh of the 60 Hz grid at or before its instant, so a refresh must fall between
// the pause's start and the instant.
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
    // Its pauses of 10 ms are shorter than a refresh: this one begins on a refresh, as every
    // fifth does (three refreshes are 50 ms).
    { what: 'square spiral', atMs: into(14, 119 * 10 + 5) },
    ...flickerInstants(record),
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
    const runTo = clockRunner(page);
    for (const moment of reportMoments) {
      await runTo(moment.atMs);
      const grid = await readGrid(page);
      const pause = pauseAt(moment.atMs);
      assert.equal(grid.text, moment.screen, `text grid at ${moment.atMs} ms (${moment.what})`);
      assert.deepEqual([grid.column, grid.row], [pause.column, pause.row],
        `cursor at ${moment.atMs} ms (${moment.what})`);
      // Screen readers are told each finished row once: those above the last that holds text.
      const rowsWithText = moment.screen.split('\n').map((row) => row.trim()).filter((row) => row);
      assert.deepEqual(await readReportLog(page), rowsWithText.slice(0, -1),
        `rows told to screen readers at ${moment.atMs} ms (${moment.what})`);
      console.log(`text grid at ${moment.atMs} ms (${moment.what}): equal, cursor ${grid.column},${grid.row}, ` +
        'the finished rows told to screen readers');
    }
    for (const instant of instants) {
      await runTo(instant.atMs);
      if (instant === instants[0]) {
        assert.deepEqual(await readReportLog(page), rows.map((row) => row.trim()).filter((row) => row),
          'rows told to screen readers once the graphics show');
      }
      await expectCanvas(page, path.join(workDir, 'stills', `still-${instant.atMs}.png`),
        `${instant.atMs} ms (${instant.what})`);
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
    const server = await serve({ '/intro.html': { body: fs.readFileSync(pagePath) } });
    try {
      const served = await openPage(browser, { fakeClock: true, url: `${server.base}/intro.html?play` });
      await served.page.clock.runFor(reportMoments[0].atMs);
      assert.equal((await readGrid(served.page)).text, reportMoments[0].screen, 'served page');
      onlyThePage(served);
      console.log('served over HTTP: plays, no request but the page');
    } finally {
      await server.close();
    }
  } finally {
    await browser.close();
  }
}

// Ctrl-C, and on a touch screen the Stop button: during the report the break takes effect at the
// next write, during the graphics show at once, in the middle of a pause.
async function testBreak() {
  const record = capture(path.join(workDir, 'break'));
  const rows = reportRows(record.report);
  const fountainMs = Math.round(record.calls[5].startMs + 40 * 70 + 35);
  const touch = { hasTouch: true, isMobile: true, viewport: { width: 360, height: 640 }, deviceScaleFactor: 3 };
  const cases = [
    // The next write after the pause is the eighth dot of the fourth step, at column 37.
    { what: 'Ctrl-C during the report', atMs: 32750 + 6 * 600 + 300, runMs: 300, press: 'key',
      screen: screenOf([...rows.slice(0, 6), `${rows[6].slice(0, 36)}^C`]), cursor: [1, 8] },
    { what: 'Ctrl-C during the graphics show', atMs: fountainMs, runMs: 0, press: 'key',
      screen: screenOf([]), cursor: [1, 1] },
    { what: 'Stop tapped during the report', atMs: 32750 + 6 * 600 + 300, runMs: 300, press: 'tap',
      screen: screenOf([...rows.slice(0, 6), `${rows[6].slice(0, 36)}^C`]), cursor: [1, 8] },
    { what: 'Stop tapped during the graphics show', atMs: fountainMs, runMs: 0, press: 'tap',
      screen: screenOf([]), cursor: [1, 1] },
  ];
  const browser = await launch();
  try {
    for (const breakCase of cases) {
      const opened = await openPage(browser, {
        fakeClock: true, contextOptions: breakCase.press === 'tap' ? touch : {}, initScript: countTimers,
      });
      const { page } = opened;
      await page.clock.runFor(breakCase.atMs);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), undefined);
      if (breakCase.press === 'key') await page.keyboard.press('Control+c');
      else await page.tap('#stop');
      await page.clock.runFor(breakCase.runMs);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), '255',
        breakCase.what);
      const grid = await readGrid(page);
      assert.deepEqual(grid, { text: breakCase.screen, shown: true,
        column: breakCase.cursor[0], row: breakCase.cursor[1] }, breakCase.what);
      assert.equal(await page.evaluate(() => document.getElementById('picture').hidden), true);
      assert.equal(await page.isVisible('#stop'), false, `${breakCase.what}: Stop stays after the end`);
      const { live, animations } = await page.evaluate(census);
      assert.deepEqual([live, animations], [0, 0], `${breakCase.what}: timers or animations left running`);
      onlyThePage(opened);
      console.log(`${breakCase.what}: exit code 255, the screen as a terminal leaves it`);
      await page.context().close();
    }
  } finally {
    await browser.close();
  }
}

// The screen's size in CSS px, for the text screen (during the report) and for the picture,
// in windows and on phones (portrait and landscape, 2 and 3 device px to the CSS px): the
// largest whole multiple of 640x480 device px that is at least 640 CSS px wide, else the largest
// 4:3 that fits, and for the text screen up to 16:9, in the room that the panel of notices and
// controls leaves beside or below it. Where that room is narrower than the window by an amount
// that depends on the fonts (a range here), the screen still takes the window's whole height.
// Below 640x480 device px the canvas has the size shown, drawn by the show's own shrink rule,
// which keeps what is one pixel wide: the centre dot as graphics start and the title card's two
// lines across the picture, each on one full row; the line snakes, drawn bit by bit, are what the
// whole picture drawn again at once shows (a shrunk pixel depends on the pixels about it, so a
// change redraws the pixels next to it too). In every phase, the poster and the end too, no
// notice or control covers the screen or leaves the window (screenshots of a 640x360 phone in
// the test's folder). Fullscreen from F and from the button, which stays to leave it.
async function testLayout() {
  const phone = { isMobile: true, hasTouch: true };
  const cases = [
    { window: [1280, 1024], ratio: 1, text: [1280, 960], picture: [1280, 960] },
    { window: [1000, 700], ratio: 1, text: [640, 480], picture: [640, 480] },
    { window: [2000, 1500], ratio: 1, text: [1920, 1440], picture: [1920, 1440] },
    { window: [500, 700], ratio: 1, text: [500, 375], picture: [500, 375] },
    { window: [600, 300], ratio: 1, text: [[400, 533.33], 300], picture: [400, 300] },
    // 2560x2048 device px hold four times 640x480; 1500x1050 twice, 853.33 CSS px wide.
    { window: [1280, 1024], ratio: 2, text: [1280, 960], picture: [1280, 960] },
    { window: [1000, 700], ratio: 1.5, text: [853.33, 640], picture: [853.33, 640] },
    { window: [360, 640], ratio: 2, phone, text: [360, 270], picture: [360, 270] },
    { window: [360, 640], ratio: 3, phone, text: [360, 270], picture: [360, 270] },
    { window: [640, 360], ratio: 2, phone, text: [[480, 640], 360], picture: [480, 360], shots: true },
    { window: [640, 360], ratio: 3, phone, text: [[480, 640], 360], picture: [480, 360] },
    { window: [844, 390], ratio: 3, phone, text: [693.33, 390], picture: [520, 390] },
  ];
  const screenSize = () => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return [box.width, box.height];
  };
  const near = (shown, expected) => shown.every((px, at) => (Array.isArray(expected[at])
    ? px >= expected[at][0] - 0.05 && px <= expected[at][1] + 0.05 : Math.abs(px - expected[at]) < 0.05));
  // The panel's texts and controls that cover the screen or stand outside the window.
  const misplaced = () => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const shown = [...document.querySelectorAll('#panel p, #panel button')]
      .filter((element) => element.getBoundingClientRect().width > 0);
    return shown.filter((element) => {
      const box = element.getBoundingClientRect();
      const outside = box.left < 0 || box.top < 0 || box.right > window.innerWidth ||
        box.bottom > window.innerHeight;
      const covers = box.left < screen.right && box.right > screen.left && box.top < screen.bottom &&
        box.bottom > screen.top;
      return outside || covers;
    }).map((element) => element.id);
  };
  const browser = await launch();
  try {
    for (const layoutCase of cases) {
      const what = `${layoutCase.window.join('x')} CSS px at ${layoutCase.ratio} device px each` +
        `${layoutCase.phone ? ' (phone)' : ''}`;
      const contextOptions = {
        viewport: { width: layoutCase.window[0], height: layoutCase.window[1] },
        deviceScaleFactor: layoutCase.ratio, ...layoutCase.phone,
      };
      const expectPlaced = async (page, phase) => {
        assert.deepEqual(await page.evaluate(misplaced), [],
          `${what}, ${phase}: covering the screen or outside the window`);
        if (layoutCase.shots) {
          await page.screenshot({ path: path.join(workDir, `${layoutCase.window.join('x')}-${phase}.png`) });
        }
      };
      const poster = await openPage(browser, { fakeClock: true, query: '', contextOptions });
      await expectPlaced(poster.page, 'poster');
      await poster.page.context().close();
      const opened = await openPage(browser, { fakeClock: true, contextOptions });
      const { page } = opened;
      const text = await page.evaluate(screenSize);
      assert.ok(near(text, layoutCase.text), `${what}: text screen ${text}, not ${layoutCase.text}`);
      await expectPlaced(page, 'report');
      await page.clock.runFor(104000);
      const picture = await page.evaluate(screenSize);
      assert.ok(near(picture, layoutCase.picture),
        `${what}: picture ${picture}, not ${layoutCase.picture}`);
      await expectPlaced(page, 'picture');
      const devicePx = picture.map((px) => Math.round(px * layoutCase.ratio));
      const canvasSize = devicePx[0] < 640 ? devicePx : [640, 480];
      // The canvas's size, the pixels that are not black and the rows that are lit all across.
      const canvasLines = () => {
        const canvas = document.getElementById('picture');
        const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        const lit = (at) => data[at * 4] + data[at * 4 + 1] + data[at * 4 + 2] > 0;
        let litPx = 0;
        let fullRows = 0;
        for (let y = 0; y < canvas.height; ++y) {
          let litInRow = 0;
          for (let x = 0; x < canvas.width; ++x) litInRow += lit(y * canvas.width + x) ? 1 : 0;
          litPx += litInRow;
          fullRows += litInRow === canvas.width ? 1 : 0;
        }
        return { size: [canvas.width, canvas.height], litPx, fullRows };
      };
      const dot = await page.evaluate(canvasLines);
      assert.deepEqual(dot.size, canvasSize, `${what}: the canvas is ${dot.size}`);
      assert.ok(dot.litPx > 0, `${what}: the centre dot is lost`);
      if (canvasSize[0] < 640) {
        await page.clock.runFor(125000 - 104000);
        const title = await page.evaluate(canvasLines);
        assert.equal(title.fullRows, 2, `${what}: the title card's lines across the picture`);
        await expectPlaced(page, 'title-card');
        await page.clock.runFor(231000 - 125000);
        const canvasPixels = () => {
          const canvas = document.getElementById('picture');
          return Array.from(
            canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
        };
        const drawn = await page.evaluate(canvasPixels);
        // Another size and back: the whole picture drawn again.
        const viewport = { width: layoutCase.window[0], height: layoutCase.window[1] };
        const canvasIs = ([width, same]) =>
          (document.getElementById('picture').width === width) === same;
        await page.setViewportSize({ width: viewport.width - 40, height: viewport.height - 40 });
        await page.waitForFunction(canvasIs, [canvasSize[0], false], { timeout: 5000 });
        await page.setViewportSize(viewport);
        await page.waitForFunction(canvasIs, [canvasSize[0], true], { timeout: 5000 });
        const redrawn = await page.evaluate(canvasPixels);
        const differing = drawn.filter((byte, at) => byte !== redrawn[at]).length;
        assert.equal(differing, 0, `${what}: the line snakes drawn bit by bit differ from them drawn whole`);
      }
      await page.keyboard.press('Control+c');
      await expectPlaced(page, 'ended');
      console.log(`${what}: text screen ${text.map((px) => px.toFixed(2)).join('x')} ` +
        `(${(text[0] / kColumns).toFixed(2)} CSS px a character), picture ` +
        `${picture.map((px) => px.toFixed(2)).join('x')}; the panel clear of the screen on the ` +
        'poster, in the report, the show and at the end');
      await page.context().close();
    }

    const opened = await openPage(browser, { fakeClock: true });
    const { page } = opened;
    const steps = [
      { action: 'key', fullscreen: 'stage', label: 'Leave fullscreen (F)' },
      { action: 'key', fullscreen: null, label: 'Fullscreen (F)' },
      { action: 'button', fullscreen: 'stage', label: 'Leave fullscreen (F)' },
      { action: 'button', fullscreen: null, label: 'Fullscreen (F)' },
    ];
    for (const step of steps) {
      if (step.action === 'key') await page.keyboard.press('f');
      else await page.click('#fullscreen');
      // The label follows at the fullscreenchange event, which may come a moment after.
      await page.waitForFunction(([expected, label]) =>
        (document.fullscreenElement?.id ?? null) === expected &&
          document.getElementById('fullscreen').textContent === label,
      [step.fullscreen, step.label], { timeout: 5000 });
      assert.ok(await page.isVisible('#fullscreen'), `${step.label}: the button is shown`);
    }
    onlyThePage(opened);
    console.log('fullscreen: F and the button toggle it; the button shows in fullscreen, to leave it');
  } finally {
    await browser.close();
  }
}

// The poster the page opens on, with the notice of flashing light and nothing playing until Play;
// and for a viewer who asks for reduced motion, the picture holding its colours through the
// palette flicker (the still before it), on the same timeline (the credits card after it exact).
async function testMotion() {
  const record = capture(path.join(workDir, 'motion'));
  const rows = reportRows(record.report);
  const flicker = flickerInstants(record);
  const beforeFlickerMs = Math.round(record.calls[14].startMs + 149 * 10 + 5);
  const creditsMs = Math.round(record.calls[16].startMs + 2500);
  capture(path.join(workDir, 'motion'), [beforeFlickerMs, creditsMs]);
  const notices = () => ({
    poster: !document.getElementById('poster').hidden,
    flashing: document.getElementById('flash-notice').textContent.includes('Flashing light'),
    reducedMotion: !document.getElementById('reduced-motion-notice').hidden,
    console: document.getElementById('console').textContent,
    focused: document.activeElement.id,
  });
  const browser = await launch();
  try {
    for (const reducedMotion of ['no-preference', 'reduce']) {
      const opened = await openPage(browser, { fakeClock: true, query: '', contextOptions: { reducedMotion } });
      const { page } = opened;
      await page.clock.runFor(20000);
      assert.deepEqual(await page.evaluate(notices), {
        poster: true, flashing: true, reducedMotion: reducedMotion === 'reduce', console: '', focused: 'play',
      }, `poster (${reducedMotion})`);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), undefined);
      await page.keyboard.press('Enter');
      const runTo = clockRunner(page);
      await runTo(10250);
      assert.equal((await readGrid(page)).text, screenOf([...rows.slice(0, 3), '-']),
        `the report after Play (${reducedMotion})`);
      console.log(`poster (${reducedMotion}): the notice shown, nothing played for 20 s; Enter plays`);
      if (reducedMotion === 'reduce') {
        // Played 20 s late: the random credits are another card, so only the flicker is compared.
        for (const instant of flicker) {
          await runTo(instant.atMs);
          await expectCanvas(page, path.join(workDir, 'motion', `still-${beforeFlickerMs}.png`),
            `${instant.atMs} ms (${instant.what}, reduced motion: the colours held)`);
        }
      }
      onlyThePage(opened);
      await page.context().close();
    }
    // Reduced motion from Play at the show's start: the credits card after the held flicker.
    const opened = await openPage(browser, { fakeClock: true, contextOptions: { reducedMotion: 'reduce' } });
    const runTo = clockRunner(opened.page);
    await runTo(flicker[1].atMs);
    await expectCanvas(opened.page, path.join(workDir, 'motion', `still-${beforeFlickerMs}.png`),
      `${flicker[1].atMs} ms (${flicker[1].what}, reduced motion: the colours held)`);
    await runTo(creditsMs);
    await expectCanvas(opened.page, path.join(workDir, 'motion', `still-${creditsMs}.png`),
      `${creditsMs} ms (credits in the flickered colour, reduced motion)`);
    onlyThePage(opened);
  } finally {
    await browser.close();
  }
}

// A hidden page stands still, as a program stopped by Ctrl-Z, and goes on where it stood when it
// shows again: hidden for a minute in the report, for two in the graphics show, and opened in the
// background. The page's visibility is set from the test, on the fake clock.
async function testHidden() {
  const record = capture(path.join(workDir, 'hidden'));
  const rows = reportRows(record.report);
  const lineMs = Math.round(record.calls[2].startMs + 100 * 20 + 10);
  const titleMs = Math.round(record.calls[4].startMs + 3000);
  capture(path.join(workDir, 'hidden'), [lineMs, titleMs]);
  const stepScreen = (dots) => screenOf([...rows.slice(0, 6), rows[6].slice(0, 29 + dots)]);
  const visibility = ([startsHidden]) => {
    let hidden = startsHidden;
    Object.defineProperty(document, 'hidden', { get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
    window.setPageHidden = (nowHidden) => {
      hidden = nowHidden;
      document.dispatchEvent(new Event('visibilitychange'));
    };
  };
  const browser = await launch();
  try {
    // Hidden at the seventh dot of the fourth step for a minute: the dots go on from there.
    {
      const opened = await openPage(browser, { fakeClock: true, initScript: [visibility, [false]] });
      const { page } = opened;
      await page.clock.runFor(32750 + 6 * 600 + 300);
      await page.evaluate(() => window.setPageHidden(true));
      await page.clock.runFor(60000);
      assert.equal((await readGrid(page)).text, stepScreen(7), 'hidden for a minute in the report');
      await page.evaluate(() => window.setPageHidden(false));
      await page.clock.runFor(600);
      assert.equal((await readGrid(page)).text, stepScreen(8), 'shown again: the next dot 600 ms on');
      onlyThePage(opened);
      console.log('hidden for 60 s at the seventh dot: stood still, the eighth dot 600 ms after showing');
      await page.context().close();
    }
    // Hidden for two minutes while the centre line grows: the title card comes as late.
    {
      const opened = await openPage(browser, { fakeClock: true, initScript: [visibility, [false]] });
      const { page } = opened;
      await page.clock.runFor(lineMs);
      await page.evaluate(() => window.setPageHidden(true));
      await page.clock.runFor(120000);
      await expectCanvas(page, path.join(workDir, 'hidden', `still-${lineMs}.png`),
        `${lineMs} ms of the show after two minutes hidden (centre line growing)`);
      await page.evaluate(() => window.setPageHidden(false));
      await page.clock.runFor(titleMs - lineMs);
      await expectCanvas(page, path.join(workDir, 'hidden', `still-${titleMs}.png`),
        `${titleMs} ms of the show, shown again (title card)`);
      onlyThePage(opened);
      await page.context().close();
    }
    // Opened in the background: the first row only, until the page shows.
    {
      const opened = await openPage(browser, { fakeClock: true, initScript: [visibility, [true]] });
      const { page } = opened;
      await page.clock.runFor(30000);
      assert.equal((await readGrid(page)).text, screenOf(rows.slice(0, 1)), 'opened hidden');
      await page.evaluate(() => window.setPageHidden(false));
      await page.clock.runFor(10250);
      assert.equal((await readGrid(page)).text, screenOf([...rows.slice(0, 3), '-']), 'shown after 30 s');
      onlyThePage(opened);
      console.log('opened hidden: stood at its first row for 30 s, then played from the start');
      await page.context().close();
    }
  } finally {
    await browser.close();
  }
}

// Every timer of the page wakes 3 ms late, as a loaded machine's do: the lateness is made up at
// the next deadline, so the show keeps its timeline (with it not made up, the show would be
// 0.4 s late at the centre line and over 6 s late at the spiral).
async function testLateTimers() {
  const record = capture(path.join(workDir, 'late'));
  const instants = graphicsInstants(record).filter((instant) =>
    ['centre line growing', 'title card', 'square spiral'].includes(instant.what));
  capture(path.join(workDir, 'late'), instants.map((instant) => instant.atMs));
  const lateTimers = () => {
    const onTime = window.setTimeout;
    window.setTimeout = (callback, delayMs, ...rest) => onTime(callback, (delayMs || 0) + 3, ...rest);
  };
  const browser = await launch();
  try {
    const opened = await openPage(browser, { fakeClock: true, initScript: lateTimers });
    const runTo = clockRunner(opened.page);
    for (const instant of instants) {
      await runTo(instant.atMs);
      await expectCanvas(opened.page, path.join(workDir, 'late', `still-${instant.atMs}.png`),
        `${instant.atMs} ms with timers 3 ms late (${instant.what})`);
    }
    onlyThePage(opened);
  } finally {
    await browser.close();
  }
}

// Counts the page's timers, set and fired, by wrapping its own.
const countTimers = () => {
  const live = new Set();
  window.timerCensus = { live: () => live.size, fired: 0 };
  const wrap = (setName, clearName, once) => {
    const set = window[setName];
    const clear = window[clearName];
    window[setName] = (callback, ...rest) => {
      const id = set((...args) => {
        if (once) live.delete(id);
        ++window.timerCensus.fired;
        callback(...args);
      }, ...rest);
      live.add(id);
      return id;
    };
    window[clearName] = (id) => {
      live.delete(id);
      clear(id);
    };
  };
  wrap('setTimeout', 'clearTimeout', true);
  wrap('setInterval', 'clearInterval', false);
  wrap('requestAnimationFrame', 'cancelAnimationFrame', true);
};
const census = () => ({
  live: window.timerCensus.live(), fired: window.timerCensus.fired,
  animations: document.getAnimations().length,
});

// What wakes the page, counted by wrapping its timers: in a pause of the report only the pause's
// end and the cursor's blink, 16 of the text mode's 70 Hz frames lit and 16 dark (so 4 or 5
// toggles a second), and no animation; in a pause of the graphics show only the pause's end;
// nothing at all on the finished page. The page may not evaluate code from strings.
async function testQuiet() {
  const record = capture(path.join(workDir, 'quiet'));
  const titleMs = Math.round(record.calls[4].startMs + 1000);
  const stretches = [
    { what: 'a 6 s pause of the report', fromMs: 4500, toMs: 5500, live: 2, fired: [4, 5] },
    { what: 'the title card\'s 6 s pause', fromMs: titleMs, toMs: titleMs + 4000, live: 1, fired: [0, 0] },
    { what: 'the finished page', fromMs: Math.ceil(record.calls[17].endMs) + 100,
      toMs: Math.ceil(record.calls[17].endMs) + 60100, live: 0, fired: [0, 0] },
  ];
  const browser = await launch();
  try {
    const opened = await openPage(browser, { fakeClock: true, initScript: countTimers });
    const { page } = opened;
    const runTo = clockRunner(page);
    for (const stretch of stretches) {
      await runTo(stretch.fromMs);
      const before = await page.evaluate(census);
      await runTo(stretch.toMs);
      const after = await page.evaluate(census);
      const fired = after.fired - before.fired;
      assert.deepEqual([before.live, after.live, after.animations], [stretch.live, stretch.live, 0],
        `timers set and animations running in ${stretch.what}`);
      assert.ok(fired >= stretch.fired[0] && fired <= stretch.fired[1],
        `${fired} timers fired in ${stretch.toMs - stretch.fromMs} ms of ${stretch.what}`);
      console.log(`${stretch.what}: ${stretch.live} timers set, ${fired} fired in ` +
        `${stretch.toMs - stretch.fromMs} ms, no animation`);
    }
    assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), '0');
    onlyThePage(opened);

    // A script of the page's own, added to it as served (the test's own scripts are not held to
    // the page's policy), may not make code from a string.
    const probe = '<script>try { window.fromString = new Function("return 1")(); } ' +
      'catch (error) { window.fromString = error.name; }</script></body>';
    const server = await serve({
      '/intro.html': { body: fs.readFileSync(pagePath, 'utf8').replace('</body>', probe) },
    });
    try {
      const served = await openPage(browser, { fakeClock: false, url: `${server.base}/intro.html?play` });
      assert.equal(await served.page.evaluate(() => window.fromString), 'EvalError',
        'code from a string');
      onlyThePage(served);
      console.log('code from a string: refused');
    } finally {
      await server.close();
    }
  } finally {
    await browser.close();
  }
}

// Debian's Firefox, driven by puppeteer-core over WebDriver BiDi, on the real clock run 10 times
// as fast: the page plays, the title card comes exact and stays while the page is behind another
// tab, and the end shows exit code 0.
async function testFirefox() {
  const record = capture(path.join(workDir, 'firefox'));
  const titleMs = Math.round(record.calls[4].startMs + 3000);
  capture(path.join(workDir, 'firefox'), [titleMs]);
  const still = readIndexedPng(path.join(workDir, 'firefox', `still-${titleMs}.png`));
  const kSpeed = 10;
  const browser = await launchFirefox();
  try {
    const page = await browser.newPage();
    const url = `${pathToFileURL(pagePath).href}?play&speed=${kSpeed}`;
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(`console: ${message.text()}`);
    });
    await page.setViewport({ width: 1280, height: 1024 });
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('console').textContent !== '');
    // The title card's text stands for 6 s of the show from its start: 600 ms here.
    const titleDeadline = Date.now() + (record.calls[4].startMs + 6000) / kSpeed + 10000;
    let result;
    do {
      await new Promise((resolve) => setTimeout(resolve, 40));
      result = await compareCanvas(page, still);
    } while (result.differing !== 0 && Date.now() < titleDeadline);
    assert.equal(result.differing, 0, `the title card in Firefox: ${JSON.stringify(result)}`);
    console.log(`Firefox: the canvas equal to the still at ${titleMs} ms (title card)`);
    // Behind another tab for 5 s, 50 s of the show, the page stands at the title card.
    const other = await browser.newPage();
    await other.bringToFront();
    await new Promise((resolve) => setTimeout(resolve, 5000));
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    result = await compareCanvas(page, still);
    assert.equal(result.differing, 0, `the title card after 5 s behind a tab: ${JSON.stringify(result)}`);
    await page.bringToFront();
    await other.close();
    console.log('Firefox: 5 s behind another tab, the page stood at the title card');
    await page.waitForFunction(() => document.documentElement.dataset.exitCode !== undefined,
      { timeout: record.calls[17].endMs / kSpeed + 30000, polling: 500 });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), '0');
    assert.deepEqual(errors, [], 'the page reported errors');
    // Firefox reports the page's own data: URLs (its poster, its icon) as requests too.
    assert.deepEqual(requests.filter((request) => request !== url && !request.startsWith('data:')), [],
      'the page made requests of its own');
    console.log('Firefox: the whole show played, exit code 0, no errors, no request but the page');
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

// What a page shows of an element: whether it takes room on the screen, and its text.
const shownOf = (id) => {
  const element = document.getElementById(id);
  const box = element.getBoundingClientRect();
  return { shown: box.width > 0 && box.height > 0, text: element.textContent.replace(/\s+/g, ' ').trim() };
};

// A guest in another site's page, in Chromium and Firefox: in a frame 2,500 px down a host page,
// of another origin (a server on another port) or of the same, the page takes no focus, so the
// host stays at the top, whether it opens on the poster or plays at once, and shows the
// Fullscreen button only where the frame may go fullscreen (a frame of the host's own origin
// may unless forbidden); a click on the poster puts the focus on Play. Top-level,
// Play has the focus, Stop has it once the show starts and Play again at the end, and screen
// readers are told when the graphics begin and when the programme ends.
async function testGuest() {
  const pageServer = await serve({ '/intro.html': { body: fs.readFileSync(pagePath) } });
  const hostPage = (origin, query, allow) => '<!doctype html><html lang="en"><title>A host page</title>' +
    '<body style="margin:0"><div style="height:2500px">The host page</div>' +
    `<iframe src="${origin}/intro.html${query}" width="640" height="480" title="intro" ${allow}></iframe>` +
    '<div style="height:2000px"></div></body></html>';
  const guests = [
    { what: 'the poster', route: '/poster', query: '', allow: '', fullscreen: false },
    { what: 'the poster, fullscreen allowed', route: '/allowed', query: '', allow: 'allow="fullscreen"',
      fullscreen: true },
    { what: 'played at once', route: '/play', query: '?play', allow: '', fullscreen: false },
    { what: 'the poster, of the same origin', route: '/same', query: '', allow: '', fullscreen: true,
      same: true },
    { what: 'played at once, of the same origin', route: '/same-play', query: '?play', allow: '',
      fullscreen: true, same: true },
  ];
  const routes = { '/intro.html': { body: fs.readFileSync(pagePath) } };
  const server = await serve(routes);
  for (const guest of guests) {
    routes[guest.route] = { body: hostPage(guest.same ? '' : pageServer.base, guest.query, guest.allow) };
  }
  try {
    await inBothBrowsers(async (browser) => {
      const { name } = browser;
      for (const guest of guests) {
        const page = await browser.open(`${server.base}${guest.route}`);
        const frame = page.frames().find((candidate) => candidate.url().includes('/intro.html'));
        await until(frame, (playing) => (playing
          ? document.getElementById('console').textContent !== ''
          : !document.getElementById('poster-notice').hidden), guest.query !== '', `${guest.what} (${name})`);
        // Whatever scrolls on load has scrolled by now.
        await new Promise((resolve) => setTimeout(resolve, 500));
        const host = await page.evaluate(() =>
          ({ scrollY: window.scrollY, focused: document.activeElement.tagName }));
        const inside = await frame.evaluate(() => ({
          focused: document.activeElement.tagName, fullscreen: !document.getElementById('fullscreen').hidden,
        }));
        assert.deepEqual({ host, inside }, {
          host: { scrollY: 0, focused: 'BODY' }, inside: { focused: 'BODY', fullscreen: guest.fullscreen },
        }, `${guest.what} in a frame 2,500 px down a host page (${name})`);
        console.log(`${name}: ${guest.what} in a frame 2,500 px down: the host at scrollY 0, no focus taken, ` +
          `Fullscreen ${guest.fullscreen ? 'shown' : 'hidden'}`);
        if (guest === guests[0]) {
          // A click on the poster gives the frame the focus, and the page hands it to Play. (A
          // frame out of sight is not painted, so the host is scrolled to it first.)
          await page.evaluate(() => document.querySelector('iframe').scrollIntoView());
          await frame.click('#poster-picture');
          await until(frame, () => document.activeElement.id === 'play', null,
            `the focus on Play once the frame has it (${name})`, 5000);
          console.log(`${name}: a click on the poster in the frame, the focus on Play`);
        }
        await page.close();
      }

      const page = await browser.open(`${pathToFileURL(pagePath).href}?speed=100`);
      await page.evaluate(() => {
        const announcer = document.getElementById('announcer');
        window.announced = [];
        new MutationObserver(() => window.announced.push(announcer.textContent))
          .observe(announcer, { childList: true, characterData: true, subtree: true });
      });
      const focused = () => document.activeElement.id;
      assert.equal(await page.evaluate(focused), 'play', `${name}: the poster's focus`);
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(focused), 'stop', `${name}: the focus once the show starts`);
      await until(page, () => document.documentElement.dataset.exitCode !== undefined, null,
        `the end of the show at 100 times the speed (${name})`, 30000);
      assert.equal(await page.evaluate(focused), 'again', `${name}: the focus at the end`);
      const announced = await page.evaluate(() => window.announced);
      assert.equal(announced.length, 2, `${name}: told to screen readers: ${announced}`);
      assert.match(announced[0], /^The graphics show begins/, `${name}: the start of the graphics told`);
      assert.equal(announced[1], kEndings[0], `${name}: the end told`);
      console.log(`${name}: top-level, the focus on Play, then Stop, then Play again; told: ` +
        announced.map((text) => `"${text}"`).join(', '));
      await page.close();
    });
  } finally {
    await server.close();
    await pageServer.close();
  }
}

// axe-core's serious and critical findings on the page as it stands, as "rule: elements". axe
// waits on timers of its own, which a fake clock moves only when told to.
const axeSource = requireDriver('axe-core').source;
async function seriousFindings(page, fakeClock) {
  await page.evaluate(axeSource);
  await page.evaluate(() => {
    window.axeFindings = null;
    axe.run(document, { resultTypes: ['violations'] }).then((results) => {
      window.axeFindings = results.violations.filter((rule) => ['serious', 'critical'].includes(rule.impact))
        .map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`);
    });
  });
  for (;;) {
    const findings = await page.evaluate(() => window.axeFindings);
    if (findings) return findings;
    if (fakeClock) await page.clock.runFor(10);
    else await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Under a site's Content-Security-Policy that keeps the show from running, the poster says so in
// plain words in place of Play, in Chromium and Firefox: one without 'wasm-unsafe-eval' (the
// page's script runs but may not compile the show), on the poster and played at once, and
// `default-src 'self'` (neither the page's script nor its style runs). In Chromium axe-core
// finds nothing serious in the message, and a screenshot of each is in the test's folder.
async function testPolicies() {
  const noWebAssembly =
    "default-src 'none'; img-src data:; script-src 'unsafe-inline'; style-src 'unsafe-inline'";
  const body = fs.readFileSync(pagePath);
  const server = await serve({
    '/no-webassembly.html': { body, headers: { 'content-security-policy': noWebAssembly } },
    '/own-files-only.html': { body, headers: { 'content-security-policy': "default-src 'self'" } },
  });
  const policies = [
    { what: "a policy without 'wasm-unsafe-eval'", url: '/no-webassembly.html', says: /'wasm-unsafe-eval'/ },
    { what: "a policy without 'wasm-unsafe-eval', played at once", url: '/no-webassembly.html?play',
      says: /'wasm-unsafe-eval'/ },
    { what: "default-src 'self'", url: '/own-files-only.html',
      says: /JavaScript.*'unsafe-inline'.*'wasm-unsafe-eval'/ },
  ];
  try {
    await inBothBrowsers(async (browser) => {
      const { name } = browser;
      for (const policy of policies) {
        const page = await browser.open(`${server.base}${policy.url}`);
        // The show, had it started, would have cleared the poster by now.
        await new Promise((resolve) => setTimeout(resolve, 500));
        const shown = [];
        for (const id of ['script-needed', 'play', 'console']) shown.push(await page.evaluate(shownOf, id));
        assert.deepEqual(shown.map((element) => element.shown), [true, false, false],
          `${name}, ${policy.what}: the message, Play and the console shown`);
        assert.match(shown[0].text, policy.says, `${name}, ${policy.what}: the message`);
        assert.equal(await page.evaluate(() => document.documentElement.dataset.exitCode), undefined);
        if (name === 'Chromium') {
          assert.deepEqual(await seriousFindings(page, false), [], `axe-core, ${policy.what}`);
          const shot = `${policy.url.replace(/\W+/g, '-').slice(1)}.png`;
          await page.screenshot({ path: path.join(workDir, shot) });
        }
        console.log(`${name}, ${policy.what}: "${shown[0].text}"`);
        await page.close();
      }
    });
  } finally {
    await server.close();
  }
}

// Printed to PDF on A4, on the poster and in the middle of the show alike: one page holding the
// whole title card across its width, the title and what the page is, no control. The PDFs are
// in the test's folder.
async function testPrint() {
  const a4 = { width: 794, height: 1123 };
  const browser = await launch();
  try {
    const states = [{ what: 'poster', query: '', atMs: 0 }, { what: 'show', query: '?play', atMs: 110000 }];
    for (const state of states) {
      const opened = await openPage(browser, { fakeClock: true, query: state.query });
      const { page } = opened;
      await page.clock.runFor(state.atMs);
      const pdf = await page.pdf({ format: 'A4' });
      fs.writeFileSync(path.join(workDir, `${state.what}.pdf`), pdf);
      assert.equal(pdf.toString('latin1').match(/\/Type\s*\/Page\b(?!s)/g).length, 1, `${state.what}: pages`);
      await page.setViewportSize(a4);
      await page.emulateMedia({ media: 'print' });
      const printed = await page.evaluate(() => {
        const box = document.getElementById('poster-picture').getBoundingClientRect();
        const shown = (element) => element.getBoundingClientRect().width > 0;
        return {
          picture: [box.left, box.top, box.width, box.height].map(Math.round),
          title: document.querySelector('h1').textContent,
          caption: shown(document.querySelector('#print-caption p')),
          controls: [...document.querySelectorAll('button, canvas, #console')].filter(shown)
            .map((element) => element.id),
        };
      });
      assert.ok(printed.picture[0] >= 0 && printed.picture[0] + printed.picture[2] <= a4.width &&
        printed.picture[1] + printed.picture[3] <= a4.height && printed.picture[2] >= a4.width * 0.9 &&
        Math.abs(printed.picture[3] - (printed.picture[2] * 3) / 4) <= 1,
      `${state.what}: the title card printed at ${printed.picture}`);
      assert.deepEqual([printed.title, printed.caption, printed.controls], ['intro', true, []],
        `${state.what}: the title, the caption and no control printed`);
      console.log(`printed during the ${state.what}: one A4 page, the title card at ` +
        `${printed.picture.join(',')} ` +
        'CSS px, the title and caption, no control');
      await page.context().close();
    }
  } finally {
    await browser.close();
  }
}

// Reachable: axe-core finds nothing serious or critical in any state of the page, on a desktop,
// a phone held sideways and one held upright (which asks to be turned); Ctrl-C copies what is
// selected on the poster, during the show and at the end, and breaks only while the show plays
// with nothing selected.
async function testReach() {
  const record = capture(path.join(workDir, 'reach'));
  const endMs = Math.ceil(record.calls[17].endMs) + 100;
  const pictureMs = Math.round(record.calls[4].startMs + 3000);
  const phone = { isMobile: true, hasTouch: true };
  const sideways = { viewport: { width: 640, height: 360 }, deviceScaleFactor: 2, ...phone };
  const upright = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, ...phone };
  const screens = [
    { what: 'a desktop', contextOptions: {} },
    { what: 'a desktop asking for reduced motion', contextOptions: { reducedMotion: 'reduce' } },
    { what: 'a phone held sideways', contextOptions: sideways },
    { what: 'a phone held upright', contextOptions: upright, prompt: true },
  ];
  const select = (id) => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById(id));
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  };
  const countCopies = () => {
    window.copies = 0;
    document.addEventListener('copy', () => ++window.copies);
  };
  const state = () => ({ copies: window.copies, exitCode: document.documentElement.dataset.exitCode ?? null });
  const browser = await launch();
  try {
    for (const screen of screens) {
      const opened = await openPage(browser, {
        fakeClock: true, query: '', contextOptions: screen.contextOptions, initScript: countCopies,
      });
      const { page } = opened;
      const runTo = clockRunner(page);
      const expectClean = async (phase) => {
        assert.deepEqual(await seriousFindings(page, true), [], `axe-core on ${screen.what}, ${phase}`);
        assert.equal((await page.evaluate(shownOf, 'turn-prompt')).shown, Boolean(screen.prompt),
          `${screen.what}, ${phase}: the prompt to turn the phone`);
      };
      await expectClean('the poster');
      await page.evaluate(select, 'flash-notice');
      await page.keyboard.press('Control+c');
      assert.deepEqual(await page.evaluate(state), { copies: 1, exitCode: null }, 'Ctrl-C on the poster');
      await page.click('#play');
      await runTo(20000);
      await expectClean('the report');
      await page.evaluate(select, 'console');
      await page.keyboard.press('Control+c');
      await runTo(21000);
      assert.deepEqual(await page.evaluate(state), { copies: 2, exitCode: null },
        'Ctrl-C in the report with its text selected');
      await page.evaluate(() => window.getSelection().removeAllRanges());
      await runTo(pictureMs);
      await expectClean('the graphics show');
      if (screen === screens[0]) {
        await page.keyboard.press('Control+c');
        assert.deepEqual(await page.evaluate(state), { copies: 2, exitCode: '255' },
          'Ctrl-C in the show with nothing selected');
        await expectClean('stopped by Ctrl-C');
      } else {
        await runTo(endMs);
        assert.equal((await page.evaluate(state)).exitCode, '0');
        await expectClean('the end');
      }
      await page.evaluate(select, 'ending-text');
      await page.keyboard.press('Control+c');
      assert.equal((await page.evaluate(state)).copies, 3, 'Ctrl-C at the end');
      onlyThePage(opened);
      console.log(`${screen.what}: axe-core finds nothing serious on the poster, in the report, the show and ` +
        'at the end; Ctrl-C copies what is selected on the poster, in the report and at the end');
      await page.context().close();
    }
  } finally {
    await browser.close();
  }
}

// intro-capture's webm of a stretch of the palette flicker, played in each browser by a <video>
// from a blob (same origin, so that the canvas reads back), sought to the middle of a refresh's
// frame and drawn into a canvas of 640x480: every pixel within 1 of the still of that instant.
// 4:2:0, even lossless, came back 12 off there (palette blue as (1,0,243)).
async function testVideo() {
  const kFromMs = 284700;  // on the 60 Hz grid: refresh 17082
  const kToMs = 285120;
  const kRefreshMs = 1000 / 60;
  // The middle of the frames of refreshes 17082 + 6k, as whole ms: each still shows that refresh.
  const instants = [0, 1, 2, 3, 4].map((k) => ({
    stillMs: kFromMs + 100 * k + 8,
    videoS: (100 * k + kRefreshMs / 2) / 1000,
  }));
  const outDir = path.join(workDir, 'capture');
  const video = path.join(workDir, 'flicker.webm');
  execFileSync(capturePath, ['--time', kStartTime, '--out', outDir, '--from', String(kFromMs),
    '--to', String(kToMs), '--video', video,
    ...instants.flatMap(({ stillMs }) => ['--still', String(stillMs)])]);
  const server = await serve({
    '/': { body: '<!doctype html><title>video</title><canvas width="640" height="480"></canvas>' },
    '/flicker.webm': { body: fs.readFileSync(video), headers: { 'content-type': 'video/webm' } },
  });
  try {
    await inBothBrowsers(async (browser) => {
      const page = await browser.open(`${server.base}/`);
      await page.evaluate(async () => {
        const blob = await (await fetch('/flicker.webm')).blob();
        const element = document.createElement('video');
        element.muted = true;
        element.src = URL.createObjectURL(blob);
        document.body.append(element);
        await new Promise((resolve, reject) => {
          element.onloadeddata = resolve;
          element.onerror = () => reject(new Error(`the video does not load: ${element.error?.message}`));
        });
        window.flicker = element;
      });
      for (const { stillMs, videoS } of instants) {
        const shown = await page.evaluate(async (atS) => {
          const element = window.flicker;
          await new Promise((resolve) => {
            element.onseeked = resolve;
            element.currentTime = atS;
          });
          // Two frames of the page, so that the frame sought to is the one presented.
          for (let frame = 0; frame < 2; ++frame) await new Promise(requestAnimationFrame);
          const canvas = document.querySelector('canvas');
          const context = canvas.getContext('2d', { willReadFrequently: true });
          context.drawImage(element, 0, 0, 640, 480);
          return [element.videoWidth, element.videoHeight,
            Array.from(context.getImageData(0, 0, 640, 480).data)];
        }, videoS);
        const [width, height, rgba] = shown;
        assert.deepEqual([width, height], [640, 480], `${browser.name}: the webm's size`);
        const still = readIndexedPng(path.join(outDir, `still-${stillMs}.png`));
        let worst = 0;
        let beyondOne = 0;
        for (let pixel = 0; pixel < 640 * 480; ++pixel) {
          let distance = 0;
          for (let channel = 0; channel < 3; ++channel) {
            distance = Math.max(distance,
              Math.abs(rgba[pixel * 4 + channel] - still.rgb[pixel * 3 + channel]));
          }
          worst = Math.max(worst, distance);
          beyondOne += distance > 1 ? 1 : 0;
        }
        assert.equal(beyondOne, 0, `${browser.name} at ${stillMs} ms: ${beyondOne} pixels more ` +
          `than 1 off the still, the worst by ${worst}`);
        console.log(`${browser.name}: the webm at ${stillMs} ms is within ${worst} of the still`);
      }
    });
  } finally {
    await server.close();
  }
}

const modes = {
  show: testShow, break: testBreak, layout: testLayout, motion: testMotion, hidden: testHidden,
  late: testLateTimers, quiet: testQuiet, firefox: testFirefox, realtime: testRealTime, guest: testGuest,
  policies: testPolicies, print: testPrint, reach: testReach, video: testVideo,
};
if (!fs.existsSync(pagePath)) {
  console.error(`no web page at ${pagePath}: build it with scripts/build-web`);
  process.exit(1);
}
fs.mkdirSync(workDir, { recursive: true });
modes[mode]().catch((error) => {
  console.error(error);
  process.exit(1);
});
