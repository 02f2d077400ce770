// The web page in Debian's Chromium (and Firefox), against what intro-capture records of the
// same show on the virtual machine. Modes:
//   show      the whole show on Playwright's fake clock, in seconds: the text grid and the rows told
//             to screen readers during and at the end of the report, the canvas at instants inside
//             pauses of every kind of scene (the random ones included) and at refreshes of the
//             palette flicker, exit code 0, no request but the page, the file's size; and the page
//             served over HTTP
//   break     Ctrl-C and the Stop button (tapped on a touch screen) in the text phase and the show
//   layout    the screen's size in windows and on phones, and fullscreen
//   motion    the poster with its notice of flashing light; reduced motion holding the flicker
//   hidden    a hidden page standing still and going on where it stood
//   late      timers that all wake late: the show keeps its timeline
//   quiet     what wakes the page in pauses and once it has ended; no code evaluated from strings
//   firefox   Debian's Firefox through puppeteer-core: the page plays, the title card, which stays
//             while the page is behind another tab, exit code 0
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
// 4:3 that fits, and for the text screen up to 16:9. Below 640x480 device px the canvas has the
// size shown, drawn by the show's own shrink rule, which keeps what is one pixel wide: the centre
// dot as graphics start and the title card's two lines across the picture, each on one full row;
// the line snakes, drawn bit by bit, are what the whole picture drawn again at once shows (a shrunk
// pixel depends on the pixels about it, so a change redraws the pixels next to it too).
// Fullscreen from F and from the button, which stays to leave it.
async function testLayout() {
  const phone = { isMobile: true, hasTouch: true };
  const cases = [
    { window: [1280, 1024], ratio: 1, text: [1280, 960], picture: [1280, 960] },
    { window: [1000, 700], ratio: 1, text: [640, 480], picture: [640, 480] },
    { window: [2000, 1500], ratio: 1, text: [1920, 1440], picture: [1920, 1440] },
    { window: [500, 700], ratio: 1, text: [500, 375], picture: [500, 375] },
    { window: [600, 300], ratio: 1, text: [533.33, 300], picture: [400, 300] },
    // 2560x2048 device px hold four times 640x480; 1500x1050 twice, 853.33 CSS px wide.
    { window: [1280, 1024], ratio: 2, text: [1280, 960], picture: [1280, 960] },
    { window: [1000, 700], ratio: 1.5, text: [853.33, 640], picture: [853.33, 640] },
    { window: [360, 640], ratio: 2, phone, text: [360, 270], picture: [360, 270] },
    { window: [360, 640], ratio: 3, phone, text: [360, 270], picture: [360, 270] },
    { window: [640, 360], ratio: 2, phone, text: [640, 360], picture: [480, 360] },
    { window: [640, 360], ratio: 3, phone, text: [640, 360], picture: [480, 360] },
    { window: [844, 390], ratio: 3, phone, text: [693.33, 390], picture: [520, 390] },
  ];
  const screenSize = () => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return [box.width, box.height];
  };
  const near = (shown, expected) => shown.every((px, at) => Math.abs(px - expected[at]) < 0.05);
  const browser = await launch();
  try {
    for (const layoutCase of cases) {
      const what = `${layoutCase.window.join('x')} CSS px at ${layoutCase.ratio} device px each` +
        `${layoutCase.phone ? ' (phone)' : ''}`;
      const opened = await openPage(browser, {
        fakeClock: true,
        contextOptions: {
          viewport: { width: layoutCase.window[0], height: layoutCase.window[1] },
          deviceScaleFactor: layoutCase.ratio, ...layoutCase.phone,
        },
      });
      const { page } = opened;
      const text = await page.evaluate(screenSize);
      assert.ok(near(text, layoutCase.text), `${what}: text screen ${text}, not ${layoutCase.text}`);
      await page.clock.runFor(104000);
      const picture = await page.evaluate(screenSize);
      assert.ok(near(picture, layoutCase.picture),
        `${what}: picture ${picture}, not ${layoutCase.picture}`);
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
      console.log(`${what}: text screen ${text.map((px) => px.toFixed(2)).join('x')} ` +
        `(${(text[0] / kColumns).toFixed(2)} CSS px a character), picture ` +
        `${picture.map((px) => px.toFixed(2)).join('x')}`);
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
    const server = http.createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end(fs.readFileSync(pagePath, 'utf8').replace('</body>', probe));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const served = await openPage(browser, {
        fakeClock: false, url: `http://127.0.0.1:${server.address().port}/intro.html?play`,
      });
      assert.equal(await served.page.evaluate(() => window.fromString), 'EvalError',
        'code from a string');
      onlyThePage(served);
      console.log('code from a string: refused');
    } finally {
      server.close();
    }
  } finally {
    await browser.close();
  }
}

// Debian's Firefox, driven by puppeteer-core over WebDriver BiDi, on the real clock run 10 times
// as fast: the page plays, the title card comes exact and stays while the page is behind another
// tab, and the end shows exit code 0.
async function testFirefox() {
  const puppeteer = requireDriver('puppeteer-core');
  const record = capture(path.join(workDir, 'firefox'));
  const titleMs = Math.round(record.calls[4].startMs + 3000);
  capture(path.join(workDir, 'firefox'), [titleMs]);
  const still = readIndexedPng(path.join(workDir, 'firefox', `still-${titleMs}.png`));
  const kSpeed = 10;
  const profile = fs.mkdtempSync(path.join(workDir, 'firefox-profile-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', executablePath: findOnPath('firefox-esr'),
    userDataDir: profile,
  });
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
    fs.rmSync(profile, { recursive: true, force: true });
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

const modes = {
  show: testShow, break: testBreak, layout: testLayout, motion: testMotion, hidden: testHidden,
  late: testLateTimers, quiet: testQuiet, firefox: testFirefox, realtime: testRealTime,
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
