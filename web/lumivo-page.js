// The page around the program: what its address asks for, the canvas, the keys, the
// buttons, and window.lumivo for whoever watches the page (a person's console, a test):
//   state   "loading", "running" or "ended"; status the exit status once ended
//   activity while running with the page's keys: "waiting" (for a key), "running" or "paused"
//   output  what the program printed on standard output; errors what it said on standard error
//   shots   a script's `shot NAME`: {width, height, indices, dac (256 x 3 entries, 6-bit), text},
//           by name in an object without a prototype, so that any name is a shot's own
//   xrays   a script's `xray NAME`: the native NAME.json's fields (faces, counts, restored,
//           copied, facesPerBin, view) and bins (64 000 bytes, each pixel's depth bin, 255
//           where no face drew), by name in an object without a prototype
//   xrayPictures the X-ray pictures made for the panel beside the screen so far; magnifier and
//           slowMotion the numbers behind the last of theirs (xray-panel.js)
//   passes  the passes of the frame loop so far
//   wakes   how often the program's waits for the person have ended so far (page.idle below):
//           while it waits and nothing changes it sleeps, and the page asks for no animation frames
//   runs    the runs started so far: an imported set starts another (import-panel.js)
//   build   the program's build the page loaded: "simd" or "scalar"
//   screen() the screen as it is now: {indices (video memory), dac}
(function () {
  'use strict';

  const kKeyQueueLimit = 64;
  const lumivo = { state: 'loading', status: null, output: '', errors: '', shots: Object.create(null),
    xrays: Object.create(null), passes: 0, runs: 0, wakes: 0 };
  window.lumivo = lumivo;

  const canvas = document.getElementById('screen');
  // Desynchronized: each picture goes to the display by itself rather than with the page's
  // next update, which spares the renderer's compositor a commit per picture.
  const context = canvas.getContext('2d', { desynchronized: true });
  const notice = document.getElementById('notice');
  const keys = [];

  // What the program said of the address it ignored stays beside every later status.
  let addressIgnored = '';
  function say(text, kind) {
    notice.textContent = text + (addressIgnored && text !== addressIgnored ? ' (' + addressIgnored + ')' : '');
    notice.className = kind || '';
  }

  function queueKeys(codes) {
    if (lumivo.state === 'ended') return;
    for (const code of codes) if (keys.length < kKeyQueueLimit) keys.push(code);
    wake();
  }

  // The program's wait for the person (page.idle): it ends when the page has something for
  // the program, whatever that is (wake), at the time the program gives (when what is seen
  // changes by itself: a cursor's blink; never while the tab is hidden), and at the next
  // animation frame while a recording runs, which takes every picture as it comes.
  let endIdle = null;
  function wake() { if (endIdle) endIdle(); }
  // How long the tab has been hidden so far, in milliseconds: the frames clock leaves it out.
  let hiddenBefore = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  const hiddenMillis = () => hiddenBefore + (hiddenSince === null ? 0 : performance.now() - hiddenSince);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && hiddenSince === null) hiddenSince = performance.now();
    if (!document.hidden && hiddenSince !== null) {
      hiddenBefore += performance.now() - hiddenSince;
      hiddenSince = null;
    }
    wake();
  });

  // Only the rectangle in which a picture differs from the canvas goes to it, so that the
  // browser composes no more than that anew (a cursor's blink is a few pixels of the text
  // screen). onCanvas: a copy of the canvas's pixels, or null when they are not known.
  let onCanvas = null;
  canvas.addEventListener('contextrestored', () => { onCanvas = null; });
  function putChanged(rgba, width, height) {
    const picture = new ImageData(rgba, width, height);
    const words = new Uint32Array(rgba.buffer, rgba.byteOffset, width * height);
    if (!onCanvas) {
      context.putImageData(picture, 0, 0);
      onCanvas = words.slice();
      return;
    }
    let top = 0, bottom = height;
    const rowDiffers = y => {
      for (let i = y * width, end = i + width; i < end; ++i) if (words[i] !== onCanvas[i]) return true;
      return false;
    };
    while (top < height && !rowDiffers(top)) ++top;
    if (top === height) return;
    while (!rowDiffers(bottom - 1)) --bottom;
    let left = width, right = 0;
    for (let y = top; y < bottom; ++y) {
      const row = y * width;
      let x = 0;
      while (x < left && words[row + x] === onCanvas[row + x]) ++x;
      left = x;
      x = width;
      while (x > right && words[row + x - 1] === onCanvas[row + x - 1]) --x;
      right = x;
    }
    context.putImageData(picture, 0, 0, left, top, right - left, bottom - top);
    onCanvas.set(words.subarray(top * width, bottom * width), top * width);
  }

  // A zero-delay task: a message to ourselves, not held back like a nested timer.
  const channel = new MessageChannel();
  const waitingForTask = [];
  channel.port1.onmessage = () => { const resume = waitingForTask.shift(); if (resume) resume(); };

  let restartWanted = null;
  const page = {
    animationFrames: 0,
    nextTask() {
      return new Promise(resolve => { waitingForTask.push(resolve); channel.port2.postMessage(0); });
    },
    // Resolves with the milliseconds of the wait the tab was hidden; millis < 0: no time given.
    idle(millis) {
      return new Promise(resolve => {
        const hiddenAtStart = hiddenMillis();
        let timer = null, frame = null;
        endIdle = () => {
          endIdle = null;
          clearTimeout(timer);
          cancelAnimationFrame(frame);
          ++lumivo.wakes;
          countFrames();
          resolve(hiddenMillis() - hiddenAtStart);
        };
        if (millis >= 0 && !document.hidden) timer = setTimeout(endIdle, millis);
        if (lumivo.recording) frame = requestAnimationFrame(endIdle);
      });
    },
    wake,
    // A folder the import panel asks a new run on (page_restart.h); the program takes it.
    get restartWanted() { return restartWanted; },
    set restartWanted(folder) {
      restartWanted = folder;
      wake();
    },
    takeKey() { return keys.length ? keys.shift() : -1; },
    // For the page's own controls: a key as if pressed (the keys of window.lumivoKeys).
    pressKey(key) { queueKeys(window.lumivoKeys.codesForKey({ key })); },
    showPicture(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        onCanvas = null;
      }
      putChanged(rgba, width, height);
      if (window.lumivoLook) window.lumivoLook.picture(rgba, width, height);
    },
    // The crt look (look-gl.js) takes each picture's glow from the program.
    showsCrt() { return Boolean(window.lumivoLook && window.lumivoLook.showsCrt()); },
    showGlow(rgba, width, height, settings) { window.lumivoLook.glow(rgba, width, height, settings); },
    keepShot(name, shot, image) {
      lumivo.shots[name] = shot;
      showShot(name, image);
    },
    keepXray(name, json, bins) {
      const xray = JSON.parse(json);
      xray.bins = bins;
      lumivo.xrays[name] = xray;
    },
    offerScreen(read) { lumivo.screen = read; },
    announceState(state, status) {
      lumivo.state = state;
      if (state === 'running') {
        // A new run on an imported set, after one that ended.
        document.body.classList.remove('ended');
        lumivo.status = null;
        ++lumivo.runs;
        say(lumivo.scripted ? 'Running the script from the address.' : 'Running.');
      } else {
        lumivo.status = status;
        const why = lumivo.errors.trim().split('\n').pop();
        say('The program has ended (exit status ' + status + ').' + (why ? ' ' + why : '') +
            ' Reload the page to run it again.', 'ended');
        document.body.classList.add('ended');
        if (shotsKept) document.getElementById('shots').scrollIntoView({ block: 'nearest' });
      }
    },
    // The status line says what the program does now: what it asks for while it waits
    // for a key (its last line: the start prompt, or a failure's), or that it is paused.
    announceActivity(activity) {
      lumivo.activity = activity;
      if (lumivo.state !== 'running') return;
      if (activity === 'waiting') {
        const asked = lumivo.output.split('\n').map(line => line.trim()).filter(line => line).pop();
        say('The program waits for a key' + (asked ? ': "' + asked + '"' : '.') + ' Any key or button answers.');
      } else if (activity === 'paused') {
        say('Paused: F9 resumes, F10 runs one pass (the keys or their buttons).');
      } else {
        say('Running.');
      }
    },
    countLoopPass() { ++lumivo.passes; },
  };
  window.lumivoPage = page;

  // A script's shots under the screen, each with a link that saves it as the native
  // program's `shot` writes it (the first kShotsShown; the rest are in window.lumivo.shots).
  const kShotsShown = 64;
  const shotList = document.getElementById('shot-list');
  let shotsKept = 0;
  function showShot(name, image) {
    document.getElementById('shots').hidden = false;
    if (++shotsKept > kShotsShown) {
      document.getElementById('shots-left').textContent =
        (shotsKept - kShotsShown) + ' more in window.lumivo.shots';
      return;
    }
    const figure = document.createElement('figure');
    const picture = document.createElement('canvas');
    picture.width = image.width;
    picture.height = image.height;
    const rgba = new Uint8ClampedArray(image.width * image.height * 4);
    image.pixels.forEach((index, i) => {
      rgba.set(image.palette.subarray(index * 3, index * 3 + 3), i * 4);
      rgba[i * 4 + 3] = 255;
    });
    picture.getContext('2d').putImageData(new ImageData(rgba, image.width, image.height), 0, 0);
    const link = document.createElement('a');
    link.textContent = name;
    link.download = (name.split('/').pop() || 'shot') + (/\.png$/i.test(name) ? '' : '.png');
    window.lumivoPng.encodeIndexedPng(image).then(bytes => {
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    });
    const caption = document.createElement('figcaption');
    caption.append(link);
    figure.append(picture, caption);
    shotList.append(figure);
  }

  // The animation frames, counted while the program runs: asked for again until it waits
  // for the person (and for no recording, which wants them).
  let counting = false;
  function countFrames() {
    if (counting) return;
    counting = true;
    requestAnimationFrame(function counted() {
      ++page.animationFrames;
      if (endIdle && !lumivo.recording) counting = false;
      else requestAnimationFrame(counted);
    });
  }
  countFrames();

  // The address: ?script=... (URL-encoded headless commands), ?speed=vga|max, ?memory=KB,
  // ?simd=0 (the scalar build, below).
  const query = new URLSearchParams(location.search);
  const args = [];
  for (const name of ['script', 'speed', 'memory']) {
    if (query.has(name)) args.push('--' + name, query.get(name));
  }
  lumivo.scripted = query.has('script');
  // A script gives the keys: the page's own are left out while it runs.
  if (lumivo.scripted) document.body.classList.add('scripted');

  // The program asks for them (page_bridge.h): a command line would end each at a NUL.
  page.arguments = args;

  window.Module = {
    canvas: canvas,
    // Byte by byte, so that a line the program leaves open ("press a key") is there too.
    stdout(byte) { lumivo.output += String.fromCharCode(byte); },
    printErr(text) {
      lumivo.errors += text + '\n';
      if (text.startsWith('lumivo: the address\'s')) addressIgnored = text;
      if (text.startsWith('lumivo:')) say(text, 'error');
    },
    onAbort(what) {
      lumivo.state = 'ended';
      say('The program stopped on an error: ' + what, 'error');
    },
  };

  // A program that ends inside a wait (a failed start after its key) leaves by an
  // ExitStatus thrown through the browser's promise; its end was announced already.
  window.addEventListener('unhandledrejection', event => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });

  // A click, a choice or a slider on the page's controls may concern the program (the
  // Screenshot button, the X-ray's buttons, the look): it looks.
  for (const kind of ['click', 'change', 'input']) document.addEventListener(kind, wake);

  document.addEventListener('keydown', event => {
    const codes = window.lumivoKeys.codesForKey(event);
    if (!codes) return;
    event.preventDefault();
    queueKeys(codes);
  });

  // A button never takes the keyboard's focus, so that space or Enter after a click goes
  // to the demo rather than clicking that button again.
  for (const button of document.querySelectorAll('button')) {
    button.tabIndex = -1;
    button.addEventListener('mousedown', event => event.preventDefault());
  }

  // The on-screen keys, for a phone or a tablet: each button gives its key's codes.
  for (const button of document.querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => {
      queueKeys(window.lumivoKeys.codesForKey({ key: button.dataset.key }));
    });
  }

  // Fullscreen takes the keys along, for a phone or a tablet.
  const wholePage = document.getElementById('page');
  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (wholePage.requestFullscreen) wholePage.requestFullscreen();
  });

  // The Screenshot button saves what the window's F12 would: the screen without the panel,
  // at 4:3 (320 x 200 as 1600 x 1200, text mode as 1440 x 1080), as an indexed PNG whose
  // palette is the DAC. The program makes the picture when it next has the thread; at its
  // end it leaves the last one, for the button after it.
  let screenshotWanted = false;
  let lastScreenshot = null;
  let shotNumber = 0;
  async function download(image) {
    const bytes = await window.lumivoPng.encodeIndexedPng(image);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    link.download = 'lumivo-' + String(++shotNumber).padStart(4, '0') + '.png';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  page.screenshotWanted = () => screenshotWanted;
  page.saveScreenshot = image => {
    lastScreenshot = image;
    if (!screenshotWanted) return;
    screenshotWanted = false;
    download(image);
  };
  document.getElementById('screenshot').addEventListener('click', () => {
    if (lumivo.state === 'ended' && lastScreenshot) download(lastScreenshot);
    else if (lumivo.state === 'running') screenshotWanted = true;
  });

  // The vector build where this browser validates a function that uses a vector
  // instruction (i32x4.splat), the scalar one elsewhere or with ?simd=0. It loads after
  // the page's other scripts, which set up what it calls.
  const vectorModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6,
    0, 65, 0, 253, 17, 11]);
  lumivo.build = query.get('simd') !== '0' && WebAssembly.validate(vectorModule) ? 'simd' : 'scalar';
  document.addEventListener('DOMContentLoaded', () => {
    const program = document.createElement('script');
    program.src = lumivo.build === 'simd' ? 'lumivo-simd.js' : 'lumivo.js';
    document.body.appendChild(program);
  });

  say('Loading...');
})();
