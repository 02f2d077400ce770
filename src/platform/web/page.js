// The page's side of the show: lays the screen out at 4:3 (whole multiples of 640x480 where the
// window allows, else as large as fits), shows the console grid and the picture as the show
// hands them over, turns Ctrl-C into a break and F into fullscreen, and when the programme ends
// says so, records its exit code on the root element and offers to play it again, in a fresh
// instance of the compiled show.
'use strict';
(() => {
  const kWidthPx = 640;
  const kHeightPx = 480;
  const kColumns = 80;
  const kRows = 25;
  const kEndings = {
    0: 'The intro has ended (exit code 0).',
    1: 'The graphics could not start (exit code 1).',
    255: 'Stopped by Ctrl-C (exit code 255).',
  };

  const root = document.documentElement;
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const grid = document.getElementById('console');
  const canvas = document.getElementById('picture');
  const ending = document.getElementById('ending');
  const endingText = document.getElementById('ending-text');
  const again = document.getElementById('again');
  const fullscreen = document.getElementById('fullscreen');

  // The width of one character of the grid's font, per pixel of font size.
  const advancePerPx = (() => {
    const probe = document.createElement('span');
    probe.textContent = 'M'.repeat(kColumns);
    probe.style.fontSize = '100px';
    grid.append(probe);
    const advance = probe.getBoundingClientRect().width / kColumns / 100;
    probe.remove();
    return advance > 0 ? advance : 0.6;
  })();

  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const room = stage.getBoundingClientRect();
    const scale = Math.floor(Math.min((room.width * ratio) / kWidthPx, (room.height * ratio) / kHeightPx));
    let width = (scale * kWidthPx) / ratio;
    if (scale < 1) width = Math.min(room.width, (room.height * kWidthPx) / kHeightPx);
    const height = (width * kHeightPx) / kWidthPx;
    screen.style.width = `${width}px`;
    screen.style.height = `${height}px`;
    grid.style.fontSize = `${width / kColumns / advancePerPx}px`;
    grid.style.lineHeight = `${height / kRows}px`;
  }

  function showConsole(text, column, row) {
    const rows = text.split('\n').slice(0, kRows).join('\n');
    const at = (row - 1) * (kColumns + 1) + (column - 1);
    const cursor = document.createElement('span');
    cursor.className = 'cursor';
    cursor.textContent = rows[at];
    grid.replaceChildren(rows.slice(0, at), cursor, rows.slice(at + 1));
  }

  let context = null;
  let image = null;
  const page = {
    openDisplay(pixels) {
      context = canvas.getContext('2d', { alpha: false });
      if (!context) return false;
      image = new ImageData(pixels, kWidthPx, kHeightPx);
      grid.hidden = true;
      canvas.hidden = false;
      return true;
    },
    closeDisplay() {
      canvas.hidden = true;
      grid.hidden = false;
    },
    present(left, top, width, height) {
      context.putImageData(image, 0, 0, left, top, width, height);
    },
    showConsole,
  };

  let show = null;
  function play() {
    root.removeAttribute('data-exit-code');
    ending.hidden = true;
    canvas.hidden = true;
    grid.hidden = false;
    grid.replaceChildren();
    show = {
      page,
      print() {},
      printErr() {},
      onExit(code) {
        root.dataset.exitCode = String(code);
        endingText.textContent = kEndings[code] ?? `The intro ended with exit code ${code}.`;
        ending.hidden = false;
        again.focus();
      },
    };
    createIntro(show);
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
    if (event.ctrlKey && !event.altKey && !event.metaKey && key === 'c') {
      event.preventDefault();
      if (show && show._intro_request_break && root.dataset.exitCode === undefined) {
        show._intro_request_break();
      }
    } else if (!event.ctrlKey && !event.altKey && !event.metaKey && key === 'f') {
      event.preventDefault();
      toggleFullscreen();
    }
  });
  fullscreen.addEventListener('click', toggleFullscreen);
  again.addEventListener('click', play);
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);

  layOut();
  play();
})();
