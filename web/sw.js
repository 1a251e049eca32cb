// The page's service worker: it keeps the page, its scripts and the core in
// a cache of their own, so that the page opens and converts with no network
// at all once it has been opened (and can be installed as an app).
//
// core/version.js, written by the build, names the files and a version made
// of their bytes. A new build changes it, so the browser installs this worker
// anew: the new files go into a cache named after the new version, and the
// old cache is dropped once the new worker takes over, which it does when
// every tab of the old page is closed or the page asks for it ("Reload").
// Until then an open page keeps getting the files of its own version.
//
// Only the page's own files are answered here; a request for anything else
// goes to the network as it would without this worker (and the page's
// policy allows no other origin).
importScripts('core/version.js');

const kPrefix = 'wp1rescue-';
const kCache = kPrefix + self.wp1Version;
const scope = new URL(self.registration.scope);

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache: the cache holds this build's bytes.
  event.waitUntil(caches.open(kCache).then((cache) =>
    cache.addAll(self.wp1Files.map((name) => new Request(new URL(name, scope), { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    // The first install serves the page that registered it at once.
    await self.clients.claim();
  })());
});

// The page's "Reload" of a new version.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin) return;
  // The folder itself is the page.
  const page = url.pathname === scope.pathname ? new URL('index.html', scope).href : null;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(page ?? request, { ignoreSearch: !!page });
    return kept ?? fetch(request);
  })());
});
