// The X-ray's panels beside the screen: one button per view the program offers (the
// views of the frame, the magnifier, the slow motion) and one for off. While a panel is
// shown the page asks the program for it in every animation frame (the program makes it
// after its next pass of the frame loop, or at once while paused); with the panels off it
// asks nothing. The panel's canvas says in data-view which panel its picture is. The
// address's ?xray=NAME shows that panel from the start.
//
// The magnifier and the slow motion have buttons of their own under the picture; their
// inputs and a click on the screen are queued for the program, which does all the
// counting (page_xray_bridge.h) and sends back the numbers behind each picture it makes:
// window.lumivo.magnifier (the face, its vertices, the walk's spans with their
// fixed-point values) and window.lumivo.slowMotion (faces shown, speed, held, the face
// just drawn), shown under the picture too.
(function () {
  'use strict';

  const page = window.lumivoPage;
  const panel = document.getElementById('xray-panel');
  const picture = document.getElementById('xray-view');
  const context = picture.getContext('2d');
  const buttons = document.getElementById('xray-buttons');
  const screen = document.getElementById('screen');
  const kMagnifier = 'magnifier', kSlowMotion = 'slow motion';
  // The kinds of page_xray_bridge.h's PanelInputKind.
  const Input = { pick: 1, previousFace: 2, nextFace: 3, nextSpan: 4, slowStart: 5, slowHold: 6, slowStep: 7,
    slowTo: 8, slowSpeed: 9 };
  const kInputLimit = 64;
  let names = [];
  let ask = null;
  let shown = -1;  // the panel's number, or -1: off
  let asking = false;
  const inputs = [];

  window.lumivo.xrayPictures = 0;  // the pictures the program made for the panel so far
  window.lumivo.magnifier = null;
  window.lumivo.slowMotion = null;

  const ended = () => window.lumivo.state === 'ended';
  function send(kind, a = 0, b = 0) {
    if (!ended() && inputs.length < kInputLimit) inputs.push([kind, a, b]);
  }
  page.takeXrayInput = () => inputs.shift() || null;

  function askEachFrame() {
    if (shown < 0 || ended()) {
      asking = false;
      return;
    }
    ask(shown + 1);
    requestAnimationFrame(askEachFrame);
  }

  function element(tag, properties = {}, children = []) {
    const made = Object.assign(document.createElement(tag), properties);
    made.append(...children);
    return made;
  }

  // As every button of the page: it never takes the keyboard's focus from the demo.
  function button(label, title, onClick) {
    const made = element('button', { textContent: label, title, tabIndex: -1 });
    made.addEventListener('mousedown', event => event.preventDefault());
    made.addEventListener('click', onClick);
    return made;
  }

  // A slider gives the focus back once let go, so that the keys go to the demo again.
  function slider(min, max, title, onInput) {
    const made = element('input', { type: 'range', min, max, value: min, title });
    made.addEventListener('input', () => onInput(Number(made.value)));
    made.addEventListener('change', () => made.blur());
    return made;
  }

  // The magnifier's and the slow motion's controls, each shown with its panel.
  const readout = element('pre', { id: 'xray-readout' });
  const magnifierControls = element('div', { className: 'xray-controls', hidden: true }, [
    button('previous face', 'the face before in drawing order', () => send(Input.previousFace)),
    button('next face', 'the next face in drawing order', () => send(Input.nextFace)),
    button('next span', 'the next span of the face singled out, after the last none', () => send(Input.nextSpan)),
    element('span', { textContent: 'or click on the screen' }),
  ]);
  const speedLabel = element('span');
  const speed = slider(0, 13, 'faces a second: 1 to 8192', n => send(Input.slowSpeed, 2 ** n));
  const position = slider(0, 0, 'faces drawn: the replay held at any face', n => send(Input.slowTo, n));
  const slowControls = element('div', { className: 'xray-controls', hidden: true }, [
    button('again', 'from the start, on the frame shown now', () => send(Input.slowStart)),
    button('hold / go on', 'hold the replay on the face just drawn, or go on', () => send(Input.slowHold)),
    button('face back', 'one face back, held', () => send(Input.slowStep, -1)),
    button('face on', 'one face on, held', () => send(Input.slowStep, 1)),
    element('label', {}, ['speed ', speed, speedLabel]),
    element('label', {}, ['faces drawn ', position]),
  ]);
  panel.append(magnifierControls, slowControls, readout);

  const hex = value => (value & 0xffff).toString(16).toUpperCase().padStart(4, '0');
  const faceWords = f => `face ${f.face}` + (f.order === null ? '' : `, order ${f.order}, bin ${f.bin}`);

  function describeMagnifier(m) {
    const picked = m.picked ? `picked at ${m.picked.x}, ${m.picked.y}` : '';
    if (m.face === null) return picked ? `No face drew the pixel ${picked}.` : 'Click on the object, or a face button.';
    const lines = [faceWords(m) + (picked ? ', ' + picked : '') + '; vertices ' +
      m.vertices.map(v => `(${v.x},${v.y})`).join(' ')];
    if (!m.drawn) return lines.concat(m.bumpDropped ? 'The bump set-up drops it.' : 'The set-up draws nothing of it.').join('\n');
    lines.push(`${m.spans.length} spans, rows ${m.top}..${m.bottom - 1}; x is 10.6, u and v 8.8; per pixel eu ` +
      `${hex(m.steps.eu)} ev ${hex(m.steps.ev)}` + (m.textured ? ` tu ${hex(m.steps.tu)} tv ${hex(m.steps.tv)}` : ''));
    lines.push('    row left right  eu   ev ' + (m.textured ? '  tu   tv ' : '') + '   n');
    m.spans.forEach((s, k) => {
      lines.push((k === m.span ? '> ' : '  ') + String(s.row).padStart(4) + ' ' + [s.leftX, s.rightX, s.eu, s.ev]
        .concat(m.textured ? [s.tu, s.tv] : []).map(hex).join(' ') + ' ' + String(s.count).padStart(3));
    });
    return lines.join('\n');
  }

  function describeSlowMotion(s) {
    const where = s.face === null ? `the background; ${s.faces} faces to draw` :
      `face ${s.shown} of ${s.faces}: index ${s.face}, order ${s.order}, bin ${s.bin}`;
    return where + (s.shown === s.faces ? ' (all drawn)' : s.held ? ' (held)' : '');
  }

  page.showXrayState = (name, data) => {
    if (name === kMagnifier) {
      window.lumivo.magnifier = data;
    } else if (name === kSlowMotion) {
      window.lumivo.slowMotion = data;
      // A slider held by the person follows the hand, not the program.
      position.max = String(data.faces);
      if (document.activeElement !== position) position.value = String(data.shown);
      if (document.activeElement !== speed) speed.value = String(Math.round(Math.log2(data.speed)));
      speedLabel.textContent = ` ${data.speed} faces a second`;
    }
    if (names[shown] === name) describe();
  };

  function describe() {
    const name = names[shown];
    const data = name === kMagnifier ? window.lumivo.magnifier : name === kSlowMotion ? window.lumivo.slowMotion : null;
    readout.textContent = !data ? '' : name === kMagnifier ? describeMagnifier(data) : describeSlowMotion(data);
  }

  // As in the window, the slow motion holds a person's run (F9), so that the frame it replays
  // is the one the screen shows, and lets it go on when it ends if it held it. A script's run
  // goes on: the replay keeps the frame it started on.
  // Returns whether it asked for the hold, which the run takes at its next pass.
  let heldForSlowMotion = false;
  function holdRun(hold) {
    if (window.lumivo.scripted) return false;
    if (hold && !heldForSlowMotion && window.lumivo.activity === 'running') {
      page.pressKey('F9');
      heldForSlowMotion = true;
      return true;
    }
    if (!hold && heldForSlowMotion) {
      if (window.lumivo.activity === 'paused') page.pressKey('F9');
      heldForSlowMotion = false;
    }
    return false;
  }

  // The slow motion from the start once the run stands, on the frame it stands on.
  function startSlowMotion(holding) {
    if (!holding || window.lumivo.activity !== 'running' || ended()) send(Input.slowStart);
    else requestAnimationFrame(() => startSlowMotion(holding));
  }

  // Once the program has ended nothing makes a panel: the last picture stays until off.
  function choose(view) {
    if (view >= 0 && ended()) return;
    const holding = holdRun(names[view] === kSlowMotion);
    if (names[view] === kSlowMotion) startSlowMotion(holding);
    shown = view;
    panel.hidden = view < 0;
    document.body.classList.toggle('xray-shown', view >= 0);
    magnifierControls.hidden = names[view] !== kMagnifier;
    slowControls.hidden = names[view] !== kSlowMotion;
    readout.hidden = magnifierControls.hidden && slowControls.hidden;
    describe();
    for (const one of buttons.querySelectorAll('button')) {
      one.setAttribute('aria-pressed', String(Number(one.dataset.view) === view));
    }
    if (view >= 0 && !asking) {
      asking = true;
      requestAnimationFrame(askEachFrame);
    }
  }

  // A click on the picture puts the face drawn last at that pixel under the magnifier.
  screen.addEventListener('click', event => {
    const magnifier = names.indexOf(kMagnifier);
    if (magnifier < 0 || ended() || screen.width === 720) return;
    const box = screen.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) / box.width * 320);
    const y = Math.floor((event.clientY - box.top) / box.height * 200);
    if (x < 0 || y < 0 || x >= 320 || y >= 200) return;
    send(Input.pick, x, y);
    if (shown !== magnifier) choose(magnifier);
  });

  page.offerXrayViews = (offered, askFor) => {
    names = offered;
    ask = askFor;
    names.forEach((name, view) => {
      const made = button(name, 'the X-ray panel ' + name + ' beside the screen', () => choose(view));
      made.dataset.view = String(view);
      buttons.append(made);
    });
    const off = button('off', 'no X-ray panel', () => choose(-1));
    off.dataset.view = '-1';
    buttons.append(off);
    buttons.hidden = false;
    // The address may ask for a panel from the start: ?xray=NAME.
    choose(names.indexOf(new URLSearchParams(location.search).get('xray')));
  };

  page.showXrayView = (view, rgba, width, height) => {
    ++window.lumivo.xrayPictures;
    if (view !== shown) return;
    if (picture.width !== width || picture.height !== height) {
      picture.width = width;
      picture.height = height;
    }
    context.putImageData(new ImageData(rgba, width, height), 0, 0);
    picture.dataset.view = names[view];
  };
})();
