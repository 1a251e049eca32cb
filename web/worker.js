// The page's worker: the core in WebAssembly does all reading, converting and
// writing here, so the page stays responsive. Requests carry an id; each gets
// one reply {id, result} or {id, error}, a run also {id, progress}.
//
// The page runs two of these: one answers the list and the documents, the
// other makes the zip, so that a document clicked during a run is shown at
// once. Either is cancelled by ending it; the page starts a fresh one and
// gives it its files again.
//
// The files come as the page's File objects, which cost nothing to send: the
// worker starts reading each one as it gets it, once, and hands its bytes to
// the core, which keeps the file (an image parsed) until the page says to
// forget it. No bytes stay here.
import createCore from './core/wp1core.js';
import { kindOf } from './kinds.js';

const corePromise = createCore({
  locateFile: (file) => new URL(`./core/${file}`, import.meta.url).href,
});

// id -> {name, ready}: ready settles when the core holds the file (or it
// could not be read).
const kept = new Map();

// The kept file's name, once the core holds it.
async function held(id) {
  const k = kept.get(id);
  if (k) await k.ready;
  if (!k || kept.get(id) !== k) throw new Error('this file was removed from the list');
  return k.name;
}

const handlers = {
  writers: (core) => ({ writers: core.writers(), definitions: core.defaultDefinitions() }),

  // The page's files, kept under their ids.
  keep: (core, { files }) => {
    // One read for all of them (a read costs a round trip through the
    // browser, whatever its size), cut into each file's bytes; when that
    // fails, each file is read on its own, so that only a file that cannot
    // be read says so.
    const fresh = files.filter(({ id }) => !kept.has(id));
    const all = new Blob(fresh.map(({ file }) => file)).arrayBuffer();
    let at = 0;
    for (const { id, name, file } of fresh) {
      const begin = at;
      at += file.size;
      const k = { name };
      k.ready = all.then((b) => new Uint8Array(b, begin, file.size), () => file.arrayBuffer().then((b) => new Uint8Array(b)))
        .then((bytes) => { if (kept.get(id) === k) core.keepFile(id, name, bytes); });
      k.ready.catch(() => {}); // told when the file is used
      kept.set(id, k);
    }
    return {};
  },

  forget: (core, { ids }) => {
    for (const id of ids) {
      kept.delete(id);
      core.forgetFile(id);
    }
    return {};
  },

  inspect: async (core, { id }) => {
    const kind = kindOf(await held(id));
    if (kind === 'image') return { kind, ...core.inspectImage(id) };
    if (kind === 'document') return { kind, outcome: core.inspectDocumentFile(id) };
    return { kind };
  },

  show: async (core, { id, slot, options }) => { await held(id); return core.showDocument(id, slot, options); },

  write: async (core, { id, slot, options }) => { await held(id); return core.writeDocument(id, slot, options); },

  // Every document of every file in one zip: the core's folder run into its
  // zip sink, the same run as wp1conv convert -o. A run in parts (one worker
  // each, cut by the core): part 0 is given a port from each other part and
  // makes the zip of its own files and theirs; another part sends its files
  // through its port.
  run: async (core, { ids, options, part = 0, parts = 1, ports = [] }, progress) => {
    const started = performance.now();
    for (const id of ids) await held(id);
    const others = ports.map((port) => new Promise((resolve) => { port.onmessage = ({ data }) => resolve(data); }));
    const r = core.runFiles(ids, options, progress, part, parts);
    const ran = performance.now() - started;
    if (part > 0) {
      ports[0].postMessage(r, [r.entries.data.buffer]);
      return { files: r.files, milliseconds: ran };
    }
    let { files, report } = r;
    let zip = r.zip;
    if (parts > 1) {
      const got = await Promise.all(others);
      for (const o of got) {
        files += o.files;
        report = report.concat(o.report);
      }
      zip = core.joinParts(got.map((o) => o.entries));
    }
    // What the worker fetched (its module, the core): the page shows no one
    // else's files, and the tests check that all of these are its own.
    const fetched = performance.getEntriesByType('resource').map((e) => e.name);
    return { zip, files, report, milliseconds: performance.now() - started, ran, fetched };
  },
};

self.onmessage = async ({ data }) => {
  const { id, type, request } = data;
  try {
    const core = await corePromise;
    const result = await handlers[type](core, request, (progress) => self.postMessage({ id, progress }));
    const transfer = result && result.zip ? [result.zip.buffer] : [];
    self.postMessage({ id, result }, transfer);
  } catch (error) {
    self.postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
};
