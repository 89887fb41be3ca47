// The demo's view in the page's address: the fragment the page was opened with is the
// view the frame loop starts in (after the start key, as always), and as the view
// changes the fragment follows it, replaced in place so that the history does not grow
// (while only the turning object's angles move, every few seconds).
// window.lumivo.view is the view as an object: style ("plastic", "metal" or "texture"),
// bump, fill, rotate (each true or false), distance, speedX, speedY, angleX, angleY (the
// demo's own integers), and xray, the name of the X-ray view beside the screen while one
// is shown (the fragment's last pair); null until the frame loop has drawn its first frame.
// The Share button copies the address of the view shown.
(function () {
  'use strict';

  const page = window.lumivoPage;
  const lumivo = window.lumivo;
  // A browser allows only so many address changes a second, and each costs its own process
  // work; the view changes in every frame. A change of what a person set (style, distance,
  // speeds, the X-ray view) is written soon; the angles of a turning object alone seldom,
  // and whenever the page is hidden or left, and before Share.
  const kFragmentEveryMillis = 250;
  const kTurningFragmentEveryMillis = 5000;
  const withoutAngles = text => text.replace(/(^|&)angle[XY]=[^&]*/g, '');

  // The program's text of a view (NAME=VALUE joined by '&') as the object above.
  function viewOfText(text) {
    const view = {};
    for (const pair of text.split('&')) {
      const [name, value] = pair.split('=');
      if (name === 'style') view.style = value;
      else if (name === 'xray') view.xray = value;
      else if (['bump', 'fill', 'rotate'].includes(name)) view[name] = value === '1';
      else view[name] = Number(value);
    }
    return view;
  }

  // The fragment as the program reads it, but for the X-ray view, which is the page's; one
  // that is no view is refused there, with a message, and the demo starts as usual.
  let opened = location.hash.slice(1);
  try {
    opened = decodeURIComponent(opened);
  } catch {
    console.warn('lumivo: the address\'s fragment is not valid percent-encoding; it is read as it is');
  }
  const xrayPair = /(^|&)xray=([^&]*)/.exec(opened);
  let xrayWanted = xrayPair ? xrayPair[2] : null;
  opened = opened.replace(/(^|&)xray=[^&]*/g, '').replace(/^&/, '');
  if (opened) page.arguments.push('--view', opened);

  let demoText = null;  // the program's text of the view
  let xrayShown = null;  // the X-ray view's name, or null
  let fragmentDue = false;
  let written = '';  // the view text in the fragment now
  let timer = null, timerDue = 0;
  const viewText = () => demoText + (xrayShown ? '&xray=' + xrayShown : '');
  function linkOfView() {
    return location.href.split('#')[0] + '#' + viewText();
  }
  function writeFragment() {
    clearTimeout(timer);
    timer = null;
    fragmentDue = false;
    written = viewText();
    history.replaceState(history.state, '', '#' + written);
  }
  let view = null;  // the object of viewText(), made when it is first read after a change
  function viewChanged() {
    if (demoText === null) return;
    view = null;
    const text = viewText();
    if (text === written) return;
    fragmentDue = true;
    const delay = withoutAngles(text) === withoutAngles(written) ? kTurningFragmentEveryMillis : kFragmentEveryMillis;
    const due = performance.now() + delay;
    if (timer !== null && timerDue <= due) return;
    clearTimeout(timer);
    timer = setTimeout(writeFragment, delay);
    timerDue = due;
  }
  const writeDue = () => { if (fragmentDue) writeFragment(); };
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') writeDue(); });
  window.addEventListener('pagehide', writeDue);
  page.showView = text => {
    demoText = text;
    viewChanged();
  };
  // The view changes in nearly every frame; it is parsed only when someone reads it.
  Object.defineProperty(lumivo, 'view', {
    enumerable: true,
    get: () => (demoText === null ? null : (view ??= viewOfText(viewText()))),
  });

  // The X-ray view is the pressed one of the X-ray buttons (xray-panel.js); the link's is
  // pressed once the program offers the views.
  const xrayButtons = document.getElementById('xray-buttons');
  new MutationObserver(() => {
    if (xrayWanted !== null) {
      const wanted = [...xrayButtons.querySelectorAll('button')].find(b => b.textContent === xrayWanted);
      if (wanted) {
        xrayWanted = null;
        wanted.click();
      } else if (xrayButtons.querySelector('button[data-view="-1"]')) {
        console.warn('lumivo: the address names no X-ray view ' + JSON.stringify(xrayWanted));
        xrayWanted = null;
      }
    }
    const pressed = xrayButtons.querySelector('button[aria-pressed="true"]:not([data-view="-1"])');
    const name = pressed ? pressed.textContent : null;
    if (name === xrayShown) return;
    xrayShown = name;
    viewChanged();
  }).observe(xrayButtons, { subtree: true, childList: true, attributes: true, attributeFilter: ['aria-pressed'] });

  // The link goes to the clipboard; where the browser refuses that, the page shows it to copy
  // by hand. window.lumivo.sharedLink is the last link offered.
  const notice = document.getElementById('notice');
  document.getElementById('share').addEventListener('click', async () => {
    if (demoText === null) {
      notice.textContent = 'Start the demo first: the link keeps the view it shows.';
      return;
    }
    writeDue();
    const link = linkOfView();
    lumivo.sharedLink = link;
    try {
      await navigator.clipboard.writeText(link);
      notice.textContent = 'The link to this view is copied.';
    } catch {
      notice.textContent = 'The link to this view: ' + link;
    }
  });
})();
