// The page's side of the show: opens on the poster until Play is pressed, keeps the show clock
// (which stands still while the page is hidden, as a stopped program does, and goes on where it
// stood), wakes the show's sleeps on it, lays the screen out (whole multiples of 640x480 where the
// screen allows, else fitted) with its panel of notices and controls beside or below it, shows
// the console grid and the picture as the show hands them over, blinks the cursor at the text
// mode's rate, tells screen readers each finished row of the report and when the graphics begin,
// turns Ctrl-C (unless text is selected) or the Stop button into a break and F or the Fullscreen
// button into fullscreen (where the page may go fullscreen), and when the programme ends says so,
// records its exit code on the root element and offers to play it again, in a fresh instance of
// the compiled show. Inside another site's frame it takes no focus until the frame has it, so
// that the host page neither scrolls to it nor loses its keyboard. Where WebAssembly cannot be
// compiled (a Content-Security-Policy without 'wasm-unsafe-eval') the poster says so instead of
// offering Play.
// URL parameters: `play` starts the show at once, without the poster (for embedding pages and
// tests); `speed=N` (a whole number up to 100, for tests) runs the show clock N times as fast.
'use strict';
(() => {
  const kWidthPx = 640;
  const kHeightPx = 480;
  const kColumns = 80;
  const kRows = 25;
  // The text mode's cursor is lit for 16 of its 70 Hz frames, then dark for 16.
  const kCursorPhaseMs = (16 * 1000) / 70;
  // Where the picture is fitted rather than whole, the text screen may spread wider than 4:3, up
  // to 16:9, so that the report is larger on a phone held sideways.
  const kWidestTextAspect = 16 / 9;
  const kFastestSpeed = 100;
  // Between the screen and its panel, as the stage's gap.
  const kPanelGapPx = 8;
  const kEndings = {
    0: 'The intro has ended (exit code 0).',
    1: 'The graphics could not start (exit code 1).',
    255: 'Stopped by Ctrl-C (exit code 255).',
  };

  const parameters = new URLSearchParams(window.location.search);
  const speed = (() => {
    const asked = Number(parameters.get('speed'));
    return Number.isInteger(asked) && asked >= 1 && asked <= kFastestSpeed ? asked : 1;
  })();

  const root = document.documentElement;
  const framed = window.self !== window.top;
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const poster = document.getElementById('poster');
  const panel = document.getElementById('panel');
  const posterNotice = document.getElementById('poster-notice');
  const problem = document.getElementById('script-needed');
  const announcer = document.getElementById('announcer');
  const playButton = document.getElementById('play');
  const grid = document.getElementById('console');
  const canvas = document.getElementById('picture');
  const reportLog = document.getElementById('report-log');
  const ending = document.getElementById('ending');
  const endingText = document.getElementById('ending-text');
  const again = document.getElementById('again');
  const stopButton = document.getElementById('stop');
  const fullscreenButton = document.getElementById('fullscreen');
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  document.getElementById('reduced-motion-notice').hidden = !reducedMotion.matches;
  reducedMotion.addEventListener('change', () => {
    document.getElementById('reduced-motion-notice').hidden = !reducedMotion.matches;
    layOut();
  });
  // Eighty columns across an upright phone are too small to read (4.5 CSS px a character on one
  // 360 px wide, where a legible font needs 7 or more): the page asks for the phone to be turned
  // rather than make the report larger than the screen.
  const upright = window.matchMedia('(orientation: portrait) and (max-width: 575px) and (pointer: coarse)');
  const turnPrompt = document.getElementById('turn-prompt');
  turnPrompt.hidden = !upright.matches;
  upright.addEventListener('change', () => {
    turnPrompt.hidden = !upright.matches;
    layOut();
  });

  // The width of one character of the grid's font, per pixel of font size.
  const advancePerPx = (() => {
    const probe = document.createElement('span');
    probe.textContent = 'M'.repeat(kColumns);
    Object.assign(probe.style, {
      fontFamily: getComputedStyle(grid).fontFamily, fontSize: '100px', whiteSpace: 'pre',
      position: 'absolute', visibility: 'hidden',
    });
    document.body.append(probe);
    const advance = probe.getBoundingClientRect().width / kColumns / 100;
    probe.remove();
    return advance > 0 ? advance : 0.6;
  })();

  // The screen's size in CSS px in a room of `roomWidth` x `roomHeight` CSS px with `ratio`
  // device px to the CSS px: the largest whole multiple of 640x480 device px that fits, as long
  // as that is at least 640 CSS px wide; on a smaller screen (a phone's) the largest 4:3 that
  // fits, at a scale that need not be whole, or for the text screen up to 16:9.
  function screenSize(roomWidth, roomHeight, ratio, text) {
    const scale = Math.floor(Math.min((roomWidth * ratio) / kWidthPx, (roomHeight * ratio) / kHeightPx));
    const wholeWidth = (scale * kWidthPx) / ratio;
    if (wholeWidth >= kWidthPx) return [wholeWidth, (wholeWidth * kHeightPx) / kWidthPx];
    const width = Math.min(roomWidth, roomHeight * (text ? kWidestTextAspect : kWidthPx / kHeightPx));
    return [width, Math.min(roomHeight, (width * kHeightPx) / kWidthPx)];
  }

  // The panel stands below the screen or beside it, whichever leaves the larger screen (below
  // when both do alike), so that no notice or control ever covers the picture.
  function layOut() {
    const room = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const text = !grid.hidden;
    let best = null;
    for (const arrangement of ['below', 'beside']) {
      stage.className = arrangement;
      const box = panel.getBoundingClientRect();
      const [roomWidth, roomHeight] = arrangement === 'below'
        ? [room.width, room.height - box.height - kPanelGapPx]
        : [room.width - box.width - kPanelGapPx, room.height];
      const fits = box.width <= room.width && box.height <= room.height && roomWidth > 0 && roomHeight > 0;
      const size = fits ? screenSize(roomWidth, roomHeight, ratio, text) : [0, 0];
      if (!best || size[0] * size[1] > best.size[0] * best.size[1]) best = { arrangement, size };
    }
    stage.className = best.arrangement;
    const [width, height] = best.size;
    screen.style.width = `${width}px`;
    screen.style.height = `${height}px`;
    grid.style.fontSize = `${width / kColumns / advancePerPx}px`;
    grid.style.lineHeight = `${height / kRows}px`;
    // Below 640x480 device px the show shrinks the picture to the size shown itself, by the rule
    // every display shrinks it by: the browser's own downscaling would drop lines one pixel wide.
    if (!canvas.hidden) {
      show?._intro_show_picture_at?.(Math.round(width * ratio), Math.round(height * ratio));
    }
  }

  function showPhase(shown) {
    for (const element of [poster, grid, canvas]) element.hidden = element !== shown;
    layOut();
  }

  // The show clock, in ms of the show: it runs while the show plays in a page that is not
  // hidden, and stands still otherwise.
  function makeClock() {
    let bankedMs = 0;
    let runningSinceMs = null;
    return {
      nowMs: () => bankedMs + (runningSinceMs === null ? 0 : (performance.now() - runningSinceMs) * speed),
      run() {
        if (runningSinceMs === null) runningSinceMs = performance.now();
      },
      stand() {
        bankedMs = this.nowMs();
        runningSinceMs = null;
      },
    };
  }

  let clock = makeClock();
  // The show's one sleep under way: when it ends on the show clock, the call that ends it and
  // the browser's timer that will.
  let sleep = null;
  function armSleep() {
    if (!sleep || document.hidden) return;
    clearTimeout(sleep.timer);
    // A timer set for less than a millisecond may fire at once, before the deadline.
    const delayMs = Math.max(1, Math.ceil((sleep.deadlineMs - clock.nowMs()) / speed));
    sleep.timer = setTimeout(endSleep, delayMs);
  }
  // The show runs on from here to its next sleep, or to its end, which the compiled show throws
  // out of itself once it has called onExit.
  function endSleep() {
    if (!sleep) return;
    clearTimeout(sleep.timer);
    const { wake } = sleep;
    sleep = null;
    try {
      wake();
    } catch (error) {
      if (error?.name !== 'ExitStatus') throw error;
    }
  }

  // The cursor blinks by a timer of its own, and only while the report shows.
  let cursorLit = true;
  let blinkTimer = null;
  function blink() {
    cursorLit = !cursorLit;
    cursor.classList.toggle('dark', !cursorLit);
  }
  function startBlink() {
    if (blinkTimer === null && playing && !grid.hidden && !document.hidden) {
      blinkTimer = setInterval(blink, kCursorPhaseMs / speed);
    }
  }
  function stopBlink() {
    clearInterval(blinkTimer);
    blinkTimer = null;
  }

  // A row of the report is finished once a row below it holds text (the dots of a step fill its
  // row while the cursor stands below it), and the last ones when the report gives way; each
  // finished row is told to screen readers once.
  let consoleRows = [];
  let rowsAnnounced = 0;
  function announceRows(count) {
    for (; rowsAnnounced < count; ++rowsAnnounced) {
      const text = consoleRows[rowsAnnounced].trim();
      if (text === '') continue;
      const line = document.createElement('div');
      line.textContent = text;
      reportLog.append(line);
    }
  }
  function announceFinishedRows() {
    let lastWithText = consoleRows.length - 1;
    while (lastWithText >= 0 && consoleRows[lastWithText].trim() === '') --lastWithText;
    // A cleared screen starts the count again.
    if (lastWithText < rowsAnnounced - 1) rowsAnnounced = Math.max(lastWithText, 0);
    announceRows(lastWithText);
  }

  // The grid holds its 25 rows as lines of their own, so that a write lays out and paints again
  // only the rows it changed, and the cursor as a cell over them.
  const rowLines = Array.from({ length: kRows }, () => document.createElement('div'));
  const cursor = document.createElement('span');
  cursor.className = 'cursor';
  grid.replaceChildren(...rowLines, cursor);

  function showConsole(text, column, row) {
    const lines = text.split('\n').slice(0, kRows);
    while (lines.length < kRows) lines.push('');
    lines.forEach((line, at) => {
      if (rowLines[at].textContent !== line) rowLines[at].textContent = line;
    });
    cursor.style.left = `${((column - 1) * 100) / kColumns}%`;
    cursor.style.top = `${((row - 1) * 100) / kRows}%`;
    consoleRows = lines;
    announceFinishedRows();
  }

  let context = null;
  let image = null;
  const page = {
    nowMs: () => clock.nowMs(),
    sleepUntil(deadlineMs, wake) {
      sleep = { deadlineMs, wake, timer: null };
      armSleep();
    },
    holdsPaletteFlicker: () => reducedMotion.matches,
    openDisplay(pixels) {
      context = canvas.getContext('2d', { alpha: false });
      if (!context) return false;
      canvas.width = kWidthPx;
      canvas.height = kHeightPx;
      image = new ImageData(pixels, kWidthPx, kHeightPx);
      announceRows(consoleRows.length);
      stopBlink();
      showPhase(canvas);
      announce('The graphics show begins: about three and a half minutes of pictures. ' +
        'Stop or Ctrl-C ends it.');
      return true;
    },
    closeDisplay() {
      showPhase(grid);
    },
    // The show draws the picture at this size from now on.
    sizePicture(pixels, width, height) {
      canvas.width = width;
      canvas.height = height;
      image = new ImageData(pixels, width, height);
    },
    present(left, top, width, height) {
      context.putImageData(image, 0, 0, left, top, width, height);
    },
    showConsole,
  };

  function announce(text) {
    announcer.textContent = text;
  }

  // Inside a frame the page takes the focus only once the frame has it: focusing a control of a
  // frame that has not would scroll the host page to the frame and take its keyboard.
  function focusQuietly(button) {
    if (!framed || document.hasFocus()) button.focus({ preventScroll: true });
  }

  // What keeps the show from playing, said in plain words on the poster in place of Play.
  function showProblem(text) {
    playing = false;
    sleep = null;
    stopBlink();
    clock.stand();
    stopButton.hidden = true;
    ending.hidden = true;
    posterNotice.hidden = true;
    problem.textContent = text;
    problem.hidden = false;
    showPhase(poster);
    announce(text);
  }

  // The show is WebAssembly, which a Content-Security-Policy may forbid the page to compile.
  function webAssemblyProblem() {
    if (typeof WebAssembly !== 'object') {
      return 'This browser cannot run WebAssembly, which the intro is made of.';
    }
    try {
      new WebAssembly.Module(Uint8Array.of(0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00));
      return null;
    } catch {
      return 'The intro cannot start here: this site\'s Content-Security-Policy does not let the ' +
        'page compile WebAssembly. It needs script-src \'wasm-unsafe-eval\' (with ' +
        '\'unsafe-inline\' for its own script and style).';
    }
  }

  let show = null;
  let playing = false;
  function play() {
    root.removeAttribute('data-exit-code');
    posterNotice.hidden = true;
    ending.hidden = true;
    stopButton.hidden = false;
    showConsole('', 1, 1);
    reportLog.replaceChildren();
    consoleRows = [];
    rowsAnnounced = 0;
    cursorLit = true;
    cursor.classList.remove('dark');
    showPhase(grid);
    focusQuietly(stopButton);
    clock = makeClock();
    if (!document.hidden) clock.run();
    playing = true;
    startBlink();
    show = {
      page,
      print() {},
      printErr() {},
      onExit(code) {
        announceRows(consoleRows.length);
        playing = false;
        sleep = null;
        stopBlink();
        clock.stand();
        stopButton.hidden = true;
        root.dataset.exitCode = String(code);
        endingText.textContent = kEndings[code] ?? `The intro ended with exit code ${code}.`;
        ending.hidden = false;
        layOut();
        focusQuietly(again);
        announce(endingText.textContent);
      },
      onAbort(what) {
        showProblem(`The intro stopped with an error: ${what}`);
      },
    };
    createIntro(show);
  }

  function requestBreak() {
    if (!playing || !show._intro_request_break) return;
    show._intro_request_break();
    endSleep();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  window.addEventListener('keydown', (event) => {
    const key = event.key.toLowerCase();
    // Ctrl-C copies what is selected, and anything outside the show; while the show plays with
    // nothing selected it is the terminal's break.
    if (event.ctrlKey && !event.altKey && !event.metaKey && key === 'c') {
      if (!playing || !window.getSelection().isCollapsed) return;
      event.preventDefault();
      requestBreak();
    } else if (!event.ctrlKey && !event.altKey && !event.metaKey && key === 'f' &&
      document.fullscreenEnabled) {
      event.preventDefault();
      toggleFullscreen();
    }
  });
  // A hidden page stands still: its sleep's timer is dropped, and set again for what is left of
  // the sleep when the page shows again.
  document.addEventListener('visibilitychange', () => {
    if (!playing) return;
    if (document.hidden) {
      clock.stand();
      clearTimeout(sleep?.timer);
      stopBlink();
    } else {
      clock.run();
      armSleep();
      startBlink();
    }
  });
  // A click on the poster (in a frame, the click that gives it the focus) puts the focus on Play,
  // as a page opened on the poster has it.
  poster.addEventListener('click', () => {
    if (!posterNotice.hidden) focusQuietly(playButton);
  });
  playButton.addEventListener('click', play);
  stopButton.addEventListener('click', requestBreak);
  fullscreenButton.addEventListener('click', toggleFullscreen);
  again.addEventListener('click', play);
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', () => {
    const label = document.fullscreenElement ? 'Leave fullscreen (F)' : 'Fullscreen (F)';
    fullscreenButton.textContent = label;
    fullscreenButton.title = label;
    layOut();
  });

  // The page's script runs: the message that stood for it gives way to the poster's notice.
  problem.hidden = true;
  fullscreenButton.hidden = !document.fullscreenEnabled;
  const cannotPlay = webAssemblyProblem();
  if (cannotPlay) {
    showProblem(cannotPlay);
  } else if (parameters.has('play')) {
    play();
  } else {
    posterNotice.hidden = false;
    showPhase(poster);
    focusQuietly(playButton);
  }
})();
