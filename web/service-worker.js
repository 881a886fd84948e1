// The worker that keeps the page for play offline once it has been opened
// from its host: it caches the page's files as it is installed, and serves
// them from the cache from then on. A new build is a new worker, since the
// files' digest is in the cache's name; it replaces the cache of the last
// once the page, at the player's word, asks it to.
'use strict';

const kFiles = @FILES@;
const kCachePrefix = `racing-manager ${self.registration.scope} `;
const kCache = kCachePrefix + '@DIGEST@';

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(kCache)
      .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, {cache: 'no-cache'})))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'update') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names
        .filter((name) => name.startsWith(kCachePrefix) && name !== kCache)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches.open(kCache)
      .then((cache) => cache.match(event.request, {ignoreSearch: true}))
      .then((kept) => kept ?? fetch(event.request)));
});
