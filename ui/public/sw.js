// Offline cache for the page when it is used from a web server instead of the
// desktop host (the host serves everything from inside the executable and never
// registers this worker). The document is fetched from the network first so a
// new build shows at once; everything else is served from the cache when
// present. The build gives the script and style sheet content-hashed names, so
// a cached copy of them is never stale.
const CACHE = 'qingchuan-v1';
const PRECACHE = ['./', './index.html', './manifest.json', './favicon.ico', './assets/icons/logo.png', './assets/icons/icon-192.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(PRECACHE))
      .catch(() => undefined)
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

function remember(request, response) {
  if (response && response.ok && response.type === 'basic') {
    const copy = response.clone();
    caches.open(CACHE).then((cache) => cache.put(request, copy)).catch(() => undefined);
  }
  return response;
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  // Only the page's own files: the update check and the credits links go to
  // other origins and must never be answered from a cache.
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(
      fetch(request)
        .then((response) => remember(request, response))
        .catch(() => caches.match(request).then((hit) => hit || caches.match('./index.html'))),
    );
    return;
  }
  event.respondWith(
    caches.match(request).then((hit) => hit || fetch(request).then((response) => remember(request, response))),
  );
});
