// The page as an app: the service worker (sw.js) that keeps the site for offline use,
// and an Install button while the browser offers to install the page.
// window.lumivo.offline: "registering", "ready" once a worker keeps the site (this page
// then runs with the network off on its next load), or "unavailable" (no service
// workers here: an insecure address, or a browser without them) with the reason logged.
(function () {
  'use strict';

  const lumivo = window.lumivo;
  if (!('serviceWorker' in navigator)) {
    lumivo.offline = 'unavailable';
    console.info('lumivo: no service worker here (the page needs https or localhost to work offline)');
  } else {
    lumivo.offline = 'registering';
    navigator.serviceWorker.register('sw.js')
      .then(() => navigator.serviceWorker.ready)
      .then(() => { lumivo.offline = 'ready'; })
      .catch(error => {
        lumivo.offline = 'unavailable';
        console.warn('lumivo: the page cannot be kept for offline use: ' + error);
      });
  }

  const install = document.getElementById('install');
  let offered = null;
  window.addEventListener('beforeinstallprompt', event => {
    event.preventDefault();
    offered = event;
    install.hidden = false;
  });
  install.addEventListener('click', async () => {
    if (!offered) return;
    install.hidden = true;
    offered.prompt();
    await offered.userChoice;
    offered = null;
  });
  window.addEventListener('appinstalled', () => { install.hidden = true; });
})();
