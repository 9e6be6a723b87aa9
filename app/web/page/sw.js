// Keeps the page's files so the game plays offline once loaded. The cache is named after the
// build (scripts/build-web.sh writes the version), so a new build replaces the old files.
'use strict';
const CACHE = 'farmcart-@VERSION@';
const FILES = ['./', 'index.html', 'game.js', 'painter.js', 'store.js', 'farmcart-web.js', 'farmcart-web.wasm',
               'farmcart-web.data', 'font.ttf', 'title.ttf', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('farmcart-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.match(e.request, { ignoreSearch: true }).then((hit) => hit || fetch(e.request)));
});
