// The page's service worker: it keeps every file of the site in a cache of its own, so
// that after one visit the page loads and runs with the network off. The importer's files
// load only when a model is first imported; they are kept then, not fetched ahead. The build writes
// the site's files and a digest of their contents in place of the two names below
// (site-files.cmake); a new build is a new worker, which caches the new files and drops
// the old cache once it takes over.
'use strict';

const kSiteFiles = LUMIVO_SITE_FILES;
const kCache = 'lumivo-' + LUMIVO_SITE_DIGEST;
const kOnFirstUse = ['import-worker.js', 'lumivo-import.js', 'lumivo-import.wasm'];
const onFirstUse = url => kOnFirstUse.includes(new URL(url).pathname.split('/').pop());

self.addEventListener('install', event => {
  const ahead = kSiteFiles.filter(file => !kOnFirstUse.includes(file));
  event.waitUntil(caches.open(kCache).then(cache => cache.addAll(ahead)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('lumivo-') && name !== kCache)
      .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache, whatever the address asks of the page (?script=...);
// anything else, or a file the cache lacks, from the network; an importer's file that
// came whole is kept for the next time.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then(cache => cache.match(request, { ignoreSearch: true })
    .then(kept => kept || fetch(request).then(response => {
      if (response.ok && onFirstUse(request.url)) cache.put(request, response.clone());
      return response;
    }))));
});
