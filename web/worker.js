// The page's worker: the core in WebAssembly does all reading, converting and
// writing here, so the page stays responsive. Requests carry an id; each gets
// one reply {id, result} or {id, error}, a run also {id, progress}. A run is
// cancelled by ending the worker; the page starts a fresh one.
import createCore from './core/wp1core.js';
import { kindOf } from './kinds.js';

const corePromise = createCore({
  locateFile: (file) => new URL(`./core/${file}`, import.meta.url).href,
});

const handlers = {
  writers: (core) => ({ writers: core.writers(), definitions: core.defaultDefinitions() }),

  inspect: (core, { name, bytes }) => {
    const kind = kindOf(name);
    if (kind === 'image') return { kind, ...core.inspectImage(new Uint8Array(bytes)) };
    if (kind === 'document') return { kind, outcome: core.inspectDocumentFile(new Uint8Array(bytes)) };
    return { kind };
  },

  show: (core, { bytes, slot, name, options }) => core.showDocument(new Uint8Array(bytes), slot, name, options),

  write: (core, { bytes, slot, name, options }) => core.writeDocument(new Uint8Array(bytes), slot, name, options),

  // Every document of every file in one zip: the core's folder run into its
  // zip sink, the same run as wp1conv convert -o.
  run: (core, { files, options }, progress) => {
    const started = performance.now();
    const r = core.runFiles(files.map(({ name, bytes }) => ({ name, bytes: new Uint8Array(bytes) })), options, progress);
    // What the worker fetched (its module, the core): the page shows no one
    // else's files, and the tests check that all of these are its own.
    const fetched = performance.getEntriesByType('resource').map((e) => e.name);
    return { zip: r.zip, files: r.files, report: r.report, milliseconds: performance.now() - started, fetched };
  },
};

self.onmessage = async ({ data }) => {
  const { id, type, request } = data;
  try {
    const core = await corePromise;
    const result = handlers[type](core, request, (progress) => self.postMessage({ id, progress }));
    const transfer = result && result.zip ? [result.zip.buffer] : [];
    self.postMessage({ id, result }, transfer);
  } catch (error) {
    self.postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
};
