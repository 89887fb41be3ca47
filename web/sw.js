// The page's service worker: it keeps every file of the site in a cache of its own, so
// that after one visit the page loads and runs with the network off. The build writes
// the site's files and a digest of their contents in place of the two names below
// (site-files.cmake); a new build is a new worker, which caches the new files and drops
// the old cache once it takes over.
'use strict';

const kSiteFiles = LUMIVO_SITE_FILES;
const kCache = 'lumivo-' + LUMIVO_SITE_DIGEST;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache).then(cache => cache.addAll(kSiteFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('lumivo-') && name !== kCache)
      .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache, whatever the address asks of the page (?script=...);
// anything else, or a file the cache lacks, from the network.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache)
    .then(cache => cache.match(request, { ignoreSearch: true }))
    .then(kept => kept || fetch(request)));
});
