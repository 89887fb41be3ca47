// The X-ray's views in a panel beside the screen, one button per view and one for off.
// While a view is shown the page asks the program for it in every animation frame (the
// program makes it after its next pass of the frame loop); with the views off it asks
// nothing. The panel's canvas says in data-view which view its picture is.
(function () {
  'use strict';

  const page = window.lumivoPage;
  const panel = document.getElementById('xray-panel');
  const picture = document.getElementById('xray-view');
  const context = picture.getContext('2d');
  const buttons = document.getElementById('xray-buttons');
  let names = [];
  let ask = null;
  let shown = -1;  // the view's number, or -1: off
  let asking = false;

  function askEachFrame() {
    if (shown < 0 || window.lumivo.state === 'ended') {
      asking = false;
      return;
    }
    ask(shown + 1);
    requestAnimationFrame(askEachFrame);
  }

  // Once the program has ended nothing makes a view: the last picture stays until off.
  function choose(view) {
    if (view >= 0 && window.lumivo.state === 'ended') return;
    shown = view;
    panel.hidden = view < 0;
    document.body.classList.toggle('xray-shown', view >= 0);
    for (const button of buttons.querySelectorAll('button')) {
      button.setAttribute('aria-pressed', String(Number(button.dataset.view) === view));
    }
    if (view >= 0 && !asking) {
      asking = true;
      requestAnimationFrame(askEachFrame);
    }
  }

  function addButton(label, view, title) {
    const button = document.createElement('button');
    button.textContent = label;
    button.title = title;
    button.dataset.view = String(view);
    // As every button of the page: it never takes the keyboard's focus from the demo.
    button.tabIndex = -1;
    button.addEventListener('mousedown', event => event.preventDefault());
    button.addEventListener('click', () => choose(view));
    buttons.append(button);
  }

  window.lumivo.xrayPictures = 0;  // the views the program made for the panel so far

  page.offerXrayViews = (offered, askFor) => {
    names = offered;
    ask = askFor;
    names.forEach((name, view) => addButton(name, view, 'the X-ray view ' + name + ' beside the screen'));
    addButton('off', -1, 'no X-ray view');
    buttons.hidden = false;
    choose(-1);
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
