// The page's worker: the core in WebAssembly does all reading, converting and
// writing here, so the page stays responsive. Requests carry an id; each gets
// one reply {id, result} or {id, error}, a run also {id, progress}.
//
// The page runs two of these: one answers the list and the documents, the
// other makes the zip, so that a document clicked during a run is shown at
// once. Either is cancelled by ending it; the page starts a fresh one and
// gives it its files again.
//
// The files come as the page's File objects, which cost nothing to send. The
// first zip worker reads them, once, and hands each file's bytes to its core
// and on to the other workers through a port of each (the buffer itself, not
// a copy, to the last of them): the browser reads every file once however
// many workers keep it, and the list's worker spends its time on the list. A
// worker given files on its own (a fresh one after a cancel) reads them
// itself. The core keeps the file (an image parsed) until the page says to
// forget it. No bytes stay here.
import createCore from './core/wp1core.js';
import { kindOf } from './kinds.js';

const corePromise = createCore({
  locateFile: (file) => new URL(`./core/${file}`, import.meta.url).href,
});

// id -> {name, ready}: ready settles when the core holds the file (or it
// could not be read).
const kept = new Map();

// id -> {file, resolve, reject}: files whose bytes are to come through a port
// from the worker that reads them.
const arriving = new Map();

// The kept file's name, once the core holds it.
async function held(id) {
  const k = kept.get(id);
  if (k) await k.ready;
  if (!k || kept.get(id) !== k) throw new Error('this file was removed from the list');
  return k.name;
}

// Lets requests that came meanwhile be answered.
const pause = () => new Promise((resolve) => { setTimeout(resolve, 0); });

// Readies `bytes` of the core's memory beyond what it holds, a few megabytes
// at a time, answering requests in between.
async function readyMemory(core, bytes) {
  const step = 4 << 20;
  for (let done = Math.min(step, bytes); ; done = Math.min(done + step, bytes)) {
    core.readyMemory(done);
    if (done >= bytes) return;
    await pause();
  }
}

// Reads the files in order as one stream (one round trip through the
// browser, whatever their number), each into a buffer of its own, and calls
// got(entry, bytes) for each as soon as it is read. From the first file that
// stream cannot give on, each file is read on its own, so that only a file
// that cannot be read says so: failed(entry, error).
async function readEach(entries, got, failed) {
  let at = 0;
  try {
    const stream = new Blob(entries.map(({ file }) => file)).stream();
    // Straight into each file's buffer where the browser's stream allows it.
    let byob = true;
    let reader;
    try {
      reader = stream.getReader({ mode: 'byob' });
    } catch {
      reader = stream.getReader();
      byob = false;
    }
    let left = null; // a default reader's chunk, not all taken yet
    for (; at < entries.length; ++at) {
      const size = entries[at].file.size;
      let buffer = new ArrayBuffer(size);
      for (let filled = 0; filled < size;) {
        if (byob) {
          const { done, value } = await reader.read(new Uint8Array(buffer, filled, size - filled));
          if (done) throw new Error('the file ended before its size');
          buffer = value.buffer;
          filled += value.byteLength;
        } else {
          if (!left || !left.byteLength) {
            const { done, value } = await reader.read();
            if (done) throw new Error('the file ended before its size');
            left = value;
          }
          const n = Math.min(left.byteLength, size - filled);
          new Uint8Array(buffer, filled, n).set(left.subarray(0, n));
          left = left.subarray(n);
          filled += n;
        }
      }
      got(entries[at], new Uint8Array(buffer));
    }
    reader.releaseLock();
  } catch {
    for (; at < entries.length; ++at) {
      const entry = entries[at];
      try {
        got(entry, new Uint8Array(await entry.file.arrayBuffer()));
      } catch (error) {
        failed(entry, error);
      }
    }
  }
}

const handlers = {
  writers: (core) => ({ writers: core.writers(), definitions: core.defaultDefinitions() }),

  // Readies memory for the files to come while the visitor is still picking
  // them (see readyMemory in the core).
  prepare: async (core, { bytes }) => { await readyMemory(core, bytes); return {}; },

  // The page's files, kept under their ids: read here, their bytes passed on
  // through the ports in `forward`; or, with `from`, their bytes come through
  // that port from the worker that reads them.
  keep: async (core, { files, forward = [], from }) => {
    const fresh = files.filter(({ id }) => !kept.has(id));
    const keepBytes = (id, k, bytes) => { if (kept.get(id) === k) core.keepFile(id, k.name, bytes); };
    const entries = fresh.map(({ id, name, file }) => {
      const k = { name };
      kept.set(id, k);
      if (from) {
        k.ready = new Promise((resolve, reject) => arriving.set(id, { file, resolve, reject }))
          .then((bytes) => keepBytes(id, k, bytes));
      } else {
        k.ready = new Promise((resolve, reject) => { Object.assign(k, { resolve, reject }); });
      }
      k.ready.catch(() => {}); // told when the file is used
      return { id, file, k };
    });
    if (from) {
      from.onmessage = ({ data: { id, bytes, error } }) => {
        const a = arriving.get(id);
        if (!a) return;
        arriving.delete(id);
        if (error === undefined) a.resolve(bytes);
        else a.reject(new Error(error));
      };
      // Room for the files, readied while the worker that reads them does.
      let all = 0;
      for (const { file } of fresh) all += file.size;
      await readyMemory(core, all);
      return {};
    }
    readEach(entries, ({ id, k }, bytes) => {
      // The core copies the bytes now: the buffer goes on to the last port.
      keepBytes(id, k, bytes);
      k.resolve();
      forward.forEach((port, i) => {
        const b = i === forward.length - 1 ? bytes : bytes.slice();
        port.postMessage({ id, bytes: b }, [b.buffer]);
      });
    }, ({ id, k }, error) => {
      k.reject(error);
      for (const port of forward) port.postMessage({ id, error: String(error && error.message ? error.message : error) });
    });
    return {};
  },

  // The worker that was to send the files' bytes was ended (adding them was
  // cancelled): those not come yet are read here.
  readArriving: () => {
    const waiting = [...arriving].map(([id, a]) => ({ id, ...a }));
    arriving.clear();
    readEach(waiting, ({ resolve }, bytes) => resolve(bytes), ({ reject }, error) => reject(error));
    return {};
  },

  // The core's code is compiled as it is first used and compiled again,
  // faster, once it has run a while: a folder's first list and first zip
  // ran at a fraction of the later ones' speed. This does the same work on a
  // small sample document before any file is given, a little at a time,
  // answering requests in between: the list's checks, or (with `run`, the
  // options of a zip) the run. Nothing of it reaches the page.
  warm: async (core, { run }) => {
    let bytes;
    try {
      bytes = new Uint8Array(await (await fetch(new URL('./core/sample.wp1', import.meta.url))).arrayBuffer());
    } catch {
      return {}; // no sample: the first run is slower, nothing else
    }
    const id = -1; // the page's ids are positive
    core.keepFile(id, 'sample.wp1', bytes);
    try {
      for (let round = 0; round < 100; ++round) {
        if (run) core.runFiles([id], run, undefined, 0, 1);
        else core.inspectDocumentFile(id);
        await pause();
      }
    } finally {
      core.forgetFile(id);
    }
    return {};
  },

  forget: (core, { ids }) => {
    for (const id of ids) {
      kept.delete(id);
      arriving.delete(id);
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
