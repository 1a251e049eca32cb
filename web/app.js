// The page: files in, the list of images and documents, one document on the
// WP-1 screen, downloads. Everything read from a disk is put on the page as
// text (textContent), never as markup.
import { kindOf } from './kinds.js';

const $ = (id) => document.getElementById(id);

// ------------------------------------------------------------ the worker

// A worker and the requests it has not answered yet. kept() gives the files
// a fresh worker is to keep (after a cancel ended the old one).
class CoreWorker {
  // zips: this worker makes zips (else it answers the list and the documents).
  constructor(kept, zips) {
    this.pending = new Map();
    this.next = 1;
    this.kept = kept;
    this.zips = zips;
    this.start();
  }

  start() {
    this.worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
    // Memory for the files to come, readied while the visitor picks them.
    this.prepared = this.request('prepare', { bytes: kReadyBytes }).catch(() => {});
    if (settingsShown) this.warm();
    const kept = this.kept();
    if (kept.length) this.request('keep', { files: kept }).catch(() => {});
    this.worker.onmessage = ({ data }) => {
      const p = this.pending.get(data.id);
      if (!p) return;
      if (data.progress) { p.progress?.(data.progress); return; }
      this.pending.delete(data.id);
      if (data.error !== undefined) p.reject(new Error(data.error));
      else p.resolve(data.result);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.failAll(new Error(event.message || 'the converter stopped'));
    };
  }

  // Has the core do its work once on a sample while the visitor picks files
  // (see warm in worker.js): a zip worker converts it with the types ticked.
  warm() {
    const warmed = this.request('warm', { run: this.zips ? options() : null }).catch(() => {});
    this.prepared = Promise.all([this.prepared, warmed]);
  }

  // transfer: what the request hands over (a run's message ports).
  request(type, request, progress, transfer = []) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, progress });
      this.worker.postMessage({ id, type, request }, transfer);
    });
  }

  failAll(error) {
    for (const p of this.pending.values()) p.reject(error);
    this.pending.clear();
  }

  // Ends whatever runs and starts afresh. Files whose bytes the ended worker
  // had not passed on yet are read by the other workers themselves.
  cancel() {
    this.worker.terminate();
    const cancelled = new Error('cancelled');
    cancelled.cancelled = true;
    this.failAll(cancelled);
    this.start();
    for (const w of workers) if (w !== this) w.request('readArriving', {}).catch(() => {});
  }
}

// The memory each worker readies at its start (see readyMemory in the core):
// room for a few dozen disk images.
const kReadyBytes = 32 << 20;

// The settings are on the page (a worker started from now on may read them).
let settingsShown = false;

const files = []; // {id, name, file, info, element}: the list, in order
let nextFileId = 1;
const keptFiles = (list = files) => list.map(({ id, name, file }) => ({ id, name, file }));

// One worker answers the list and the documents, the others make the zip,
// each one part of the run: a document clicked during a run is shown at
// once. Two zip workers only where the browser reports four processor cores
// or more: on two cores, shared with the browser itself, the second worker
// made the run slower (bench/time_page.py). Each worker keeps every file.
const core = new CoreWorker(() => keptFiles(), false);
const runners = Array.from({ length: (navigator.hardwareConcurrency || 1) >= 4 ? 2 : 1 },
  () => new CoreWorker(() => keptFiles(), true));
const workers = [core, ...runners];

// ------------------------------------------------------------ settings

const kSettingsKey = 'wp1rescue.settings';
let defaults = { definitions: [] };
let writers = [];

function loadSettings() {
  try {
    return JSON.parse(localStorage.getItem(kSettingsKey) || '{}') || {};
  } catch {
    return {};
  }
}

function saveSettings() {
  const s = {
    showBlanks: $('show-blanks').checked,
    blankMark: $('blank-mark').value,
    showSpaces: $('show-spaces').checked,
    spaceMark: $('space-mark').value,
    stopItalic: $('stop-italic').checked,
    definitions: $('definitions').value,
    types: [...document.querySelectorAll('#types input:checked')].map((i) => i.value),
    encoding: $('encoding').value,
    anyImage: $('any-image').checked,
  };
  localStorage.setItem(kSettingsKey, JSON.stringify(s));
}

function showSettings() {
  const s = loadSettings();
  $('show-blanks').checked = !!s.showBlanks;
  $('blank-mark').value = s.blankMark ?? '\u00B7';
  $('show-spaces').checked = !!s.showSpaces;
  $('space-mark').value = s.spaceMark ?? '\u00A4';
  $('stop-italic').checked = s.stopItalic ?? true;
  $('definitions').value = s.definitions ?? defaults.definitions.join('\n');
  $('encoding').value = s.encoding === 'utf-8' ? 'utf-8' : 'cp1252';
  $('any-image').checked = !!s.anyImage;
  const types = s.types ?? ['rtf', 'txt'];
  const box = $('types');
  box.replaceChildren();
  for (const w of writers) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.value = w.name;
    input.checked = types.includes(w.name);
    label.append(input, ` ${w.title} (${w.ending})`);
    box.append(label, document.createElement('br'));
  }
}

// The options every request of the core takes.
function options(types) {
  const s = loadSettings();
  const text = s.definitions ?? defaults.definitions.join('\n');
  const lines = text.split(/\r?\n/);
  if (lines.length && lines[lines.length - 1] === '') lines.pop();
  return {
    showBlanks: !!s.showBlanks,
    blankMark: s.blankMark ?? '\u00B7',
    showSpaces: !!s.showSpaces,
    spaceMark: s.spaceMark ?? '\u00A4',
    noStopItalic: s.stopItalic === false,
    ownDefinitions: lines,
    encoding: s.encoding === 'utf-8' ? 'utf-8' : 'cp1252',
    anyImage: !!s.anyImage,
    types: types ?? s.types ?? ['rtf', 'txt'],
  };
}

// ------------------------------------------------------------ files in

async function readEntry(entry, out) {
  if (entry.isFile) {
    out.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
  } else if (entry.isDirectory) {
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (!batch.length) break;
      for (const e of batch) await readEntry(e, out);
    }
  }
}

// The files go to both workers as they are (File objects, no bytes read
// here); the list shows their names at once and fills in each as the
// worker has read it. All are asked for at once: the worker reads the files
// while it lists the ones before.
const listing = { asked: 0, done: 0, started: 0 };

function addFiles(list) {
  const wanted = [...list].filter((f) => kindOf(f.name) !== 'other');
  wanted.sort((a, b) => a.name.localeCompare(b.name, undefined, { numeric: true }));
  if (!wanted.length) {
    note(list.length ? 'None of these is a disk image (.img) or a document file (.wp1).' : '');
    return;
  }
  note('');
  const added = wanted.map((file) => ({ id: nextFileId++, name: file.name, file, info: null }));
  for (const entry of added) {
    files.push(entry);
    entry.element = imageElement(entry);
    $('images').append(entry.element);
  }
  // The first zip worker reads the files and passes each one's bytes on to
  // the other workers through a port of each: every file is read once, and
  // the list's worker spends its time on the list.
  const given = keptFiles(added);
  const [reader, ...others] = [runners[0], core, ...runners.slice(1)];
  const channels = others.map(() => new MessageChannel());
  const forward = channels.map((c) => c.port1);
  reader.request('keep', { files: given, forward }, undefined, forward).catch(() => {});
  others.forEach((w, i) => w.request('keep', { files: given, from: channels[i].port2 }, undefined, [channels[i].port2])
    .catch(() => {}));
  $('zip').disabled = files.length === 0;
  if (!listing.asked) listing.started = performance.now();
  listing.asked += added.length;
  showListing();
  for (const entry of added) listFile(entry);
}

async function listFile(entry) {
  try {
    entry.info = await core.request('inspect', { id: entry.id });
  } catch (error) {
    if (error.cancelled) return; // stopped: the entry left the list
    entry.info = { error: sentence(error.message) };
  }
  if (files.includes(entry)) fillImage(entry);
  ++listing.done;
  showListing(entry.name);
}

function showListing(name) {
  const busy = listing.done < listing.asked;
  if (!busy && listing.asked) {
    // For the timing script: files given to every one listed.
    document.body.dataset.lastListMs = String(performance.now() - listing.started);
  }
  if (!busy) listing.asked = listing.done = 0;
  $('add-progress').hidden = !busy;
  $('add-cancel').hidden = !busy;
  $('add-progress').max = listing.asked || 1;
  $('add-progress').value = listing.done;
  $('add-progress-text').textContent = busy ? `Read ${listing.done} of ${listing.asked}` + (name ? `: ${name}` : '') : '';
}

// Stops reading: the files not listed yet leave the list.
function cancelAdding() {
  const dropped = files.filter((f) => !f.info);
  if (!dropped.length) return;
  for (const entry of dropped) removeFile(entry, false);
  core.cancel();
  listing.asked = listing.done = 0;
  showListing();
  note(`Cancelled: ${dropped.length} file${dropped.length === 1 ? '' : 's'} not added.`);
}

// Takes a file off the list; the workers forget it.
function removeFile(entry, tell = true) {
  const at = files.indexOf(entry);
  if (at < 0) return;
  files.splice(at, 1);
  entry.element.remove();
  for (const w of workers) w.request('forget', { ids: [entry.id] }).catch(() => {});
  if (shown?.entry === entry) {
    shown = null;
    $('document').hidden = true;
  }
  $('zip').disabled = running || files.length === 0;
  if (tell) note(`${entry.name} removed from the list.`);
}

// The page's one message line, a live region: screen readers announce what
// is put here. An error stays until the next action succeeds.
function note(text, isError = false) {
  $('run-note').textContent = text;
  $('run-note').classList.toggle('error', isError);
}

// A message of the core as a sentence of its own: it ends with a full stop.
function sentence(text) {
  const t = text.trim();
  return /[.!?:]$/.test(t) ? t : `${t}.`;
}

// What went wrong with one named thing: its name, then each message a line.
function problems(name, messages) {
  return messages.map((m) => `${name}: ${sentence(m)}`).join('\n');
}

// ------------------------------------------------------------ the list

function imageElement(entry) {
  const div = document.createElement('div');
  div.className = 'image';
  const name = document.createElement('div');
  name.className = 'image-name';
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'remove';
  remove.textContent = '\u2715';
  remove.title = 'Remove from the list';
  remove.setAttribute('aria-label', `Remove ${entry.name}`);
  remove.addEventListener('click', () => removeFile(entry));
  const text = document.createElement('span');
  text.textContent = entry.name;
  name.append(text, remove);
  div.append(name);
  return div;
}

let describedCount = 0;

// The grade of a document beside its name; the details show on hover and are
// the button's description, so a screen reader reads them on focus.
function mark(outcome, button) {
  const span = document.createElement('span');
  if (!outcome || outcome.grade === 'whole') return span;
  span.className = `mark ${outcome.grade}`;
  const icon = document.createElement('span');
  icon.setAttribute('aria-hidden', 'true');
  icon.textContent = outcome.grade === 'damaged' ? '\u26A0 ' : '\u2716 ';
  span.append(icon, outcome.grade === 'damaged' ? 'damaged' : 'failed');
  span.title = outcome.messages.map(sentence).join('\n');
  const details = document.createElement('span');
  details.className = 'sr-only';
  details.id = `damage-${++describedCount}`;
  details.textContent = outcome.messages.map(sentence).join(' ');
  span.append(details);
  button.setAttribute('aria-describedby', details.id);
  return span;
}

function imageNote(div, text) {
  const p = document.createElement('div');
  p.className = 'image-note';
  p.textContent = text;
  div.append(p);
}

function fillImage(entry) {
  const div = entry.element;
  const info = entry.info;
  if (info.error) { imageNote(div, info.error); return; }
  if (info.kind === 'document') {
    const ul = document.createElement('ul');
    ul.className = 'rows';
    ul.append(documentItem(entry, -1, entry.name, info.outcome));
    div.append(ul);
    return;
  }
  if (!info.looksLikeWp1) {
    div.classList.add('fatal');
    imageNote(div, `${entry.name}: ${info.verdict}`);
    if (!loadSettings().anyImage) return;
  }
  if (info.shortDirectory) imageNote(div, info.shortDirectory);
  const ul = document.createElement('ul');
  ul.className = 'rows';
  for (const row of info.rows) {
    if (row.kind === 'document' && !row.invalid) {
      ul.append(documentItem(entry, row.slot, row.text, row.outcome));
    } else {
      const li = document.createElement('li');
      const span = document.createElement('span');
      span.className = 'other';
      span.textContent = row.text;
      span.title = row.invalid ? 'this entry cannot be a WP-1 document\'s' : row.kind;
      li.append(span);
      ul.append(li);
    }
  }
  div.append(ul);
}

function documentItem(entry, slot, text, outcome) {
  const li = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  // The name without the row's trailing blanks, which still keep the
  // marks in one column but are no part of what a screen reader reads.
  const name = text.trimEnd();
  button.append(name);
  if (name.length < text.length) {
    const pad = document.createElement('span');
    pad.setAttribute('aria-hidden', 'true');
    pad.textContent = text.slice(name.length);
    button.append(pad);
  }
  button.dataset.slot = String(slot);
  button.addEventListener('click', () => {
    document.querySelectorAll('.rows button.current').forEach((b) => b.classList.remove('current'));
    button.classList.add('current');
    showDocument(entry, slot);
  });
  li.append(button, mark(outcome, button));
  return li;
}

// ------------------------------------------------------------ the screen

let shown = null; // {entry, slot, name}

function runElement(run) {
  let node = document.createTextNode(run.t);
  if (run.v) {
    const v = document.createElement(run.v === 'super' ? 'sup' : 'sub');
    v.append(node);
    node = v;
  }
  if (run.b || run.i || run.u) {
    const span = document.createElement('span');
    span.className = [run.b && 'b', run.i && 'i', run.u && 'u'].filter(Boolean).join(' ');
    span.append(node);
    node = span;
  }
  return node;
}

function lineElement(line) {
  const div = document.createElement('div');
  div.className = `line ${line.align}`;
  for (const run of line.runs) div.append(runElement(run));
  return div;
}

function fillPart(element, lines) {
  element.replaceChildren(...lines.map(lineElement));
}

let shows = 0;

async function showDocument(entry, slot) {
  shown = { entry, slot };
  const started = performance.now();
  let d;
  try {
    d = await core.request('show', { id: entry.id, slot, options: options() });
  } catch (error) {
    if (!error.cancelled) note(sentence(error.message), true);
    return;
  }
  if (shown?.entry !== entry || shown.slot !== slot) return;
  note('');
  shown.name = d.name;
  $('document').hidden = false;
  $('status-top').textContent = d.status ?? '';
  $('status-bottom').textContent = d.statusBottom ?? '';
  fillPart($('header-line'), d.header ?? []);
  fillPart($('footer-line'), d.footer ?? []);
  const rows = (d.text ?? []).map((line, i) => {
    const row = document.createElement('div');
    row.className = line.pageBreak ? 'row page-break' : 'row';
    const gutter = document.createElement('span');
    gutter.className = 'gutter';
    gutter.textContent = d.lineNumbers?.[i] ?? '';
    row.append(gutter, lineElement(line));
    return row;
  });
  $('text').replaceChildren(...rows);
  $('layout').textContent = (d.layout ?? '').replace(/\r/g, '\n');
  const damage = $('damage');
  const item = (text) => {
    const li = document.createElement('li');
    li.textContent = text;
    return li;
  };
  damage.replaceChildren(...d.outcome.messages.map((m) => item(sentence(m))),
    ...(d.corruptRuns ?? []).map((r) => item(corruptRunText(r))));
  // For the timing script: the click to the document on the screen.
  document.body.dataset.lastShowMs = String(performance.now() - started);
  document.body.dataset.shows = String(++shows);
}

// A corrupt-text run in words: which, where, how much was skipped.
function corruptRunText(run) {
  const where = run.line ? ` on line ${run.line}` : '';
  const bytes = `${run.skipped.toLocaleString('en')} byte${run.skipped === 1 ? '' : 's'}`;
  const until = run.untilEnd ? ', to the end of the text' : '';
  return `Corrupt text #${run.number}${where}: ${bytes} skipped${until}.`;
}

function download(bytes, name, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

async function downloadShown() {
  if (!shown) return;
  const type = $('format').value;
  try {
    const d = await core.request('write', { id: shown.entry.id, slot: shown.slot, options: options([type]) });
    if (!d.files.length) { note(problems(d.name, d.outcome.messages), true); return; }
    note('');
    for (const f of d.files) download(f.bytes, f.path);
  } catch (error) {
    if (!error.cancelled) note(sentence(error.message), true);
  }
}

// ------------------------------------------------------------ the zip

let running = false;

async function downloadZip() {
  if (running || !files.length) return;
  // For the timing script: when the click came (the driver takes a while to
  // deliver it).
  document.body.dataset.zipClickedAt = String(performance.timeOrigin + performance.now());
  const o = options();
  if (!o.types.length) {
    note('Nothing written: a run needs at least one output type. Tick one under Settings, Files.', true);
    return;
  }
  running = true;
  $('zip').disabled = true;
  $('cancel').hidden = false;
  $('progress').hidden = false;
  $('progress').value = 0;
  $('progress-text').textContent = '';
  note(`Converting ${files.length} file${files.length === 1 ? '' : 's'} into one zip.`);
  // The run in as many parts as there are runners: part 0 makes the zip, the
  // others hand it their files through a port each.
  const ids = files.map((f) => f.id);
  const done = runners.map(() => 0);
  const channels = runners.slice(1).map(() => new MessageChannel());
  const parts = runners.map((w, part) => {
    const ports = part === 0 ? channels.map((c) => c.port1) : [channels[part - 1].port2];
    return w.request('run', { ids, options: o, part, parts: runners.length, ports }, (p) => {
      done[part] = p.done;
      const all = done.reduce((a, b) => a + b, 0);
      $('progress').max = ids.length;
      $('progress').value = all;
      $('progress-text').textContent = `${all} of ${ids.length}: ${p.name}`;
    }, ports);
  });
  try {
    const all = await Promise.all(parts);
    const r = all[0];
    // For the timing script: each part's own run.
    document.body.dataset.partMs = JSON.stringify([r.ran, ...all.slice(1).map((p) => p.milliseconds)]);
    const troubled = r.report.filter((i) => i.outcome.grade !== 'whole' || i.documents.some((d) => d.outcome.grade !== 'whole')).length;
    note(`${r.files} files in ${(r.milliseconds / 1000).toFixed(2)} s` + (troubled ? `, ${troubled} with problems (marked in the list).` : '.'));
    document.body.dataset.lastRunMs = String(r.milliseconds);
    document.body.dataset.workerFetched = JSON.stringify(r.fetched);
    download(r.zip, 'wp1rescue.zip', 'application/zip');
    document.body.dataset.zipGivenAt = String(performance.timeOrigin + performance.now());
  } catch (error) {
    // A part that failed leaves part 0 waiting: every runner starts afresh.
    if (!error.cancelled) for (const w of runners) w.cancel();
    note(error.cancelled ? 'Cancelled: nothing was written.' : sentence(error.message), !error.cancelled);
  } finally {
    running = false;
    $('zip').disabled = files.length === 0;
    $('cancel').hidden = true;
    $('progress').hidden = true;
    $('progress-text').textContent = '';
  }
}

// ------------------------------------------------------------ wiring

async function init() {
  try {
    const w = await core.request('writers', {});
    writers = w.writers;
    defaults = { definitions: w.definitions };
  } catch (error) {
    note(`The converter could not start: ${error.message}`, true);
    return;
  }
  showSettings();
  settingsShown = true;
  for (const w of workers) w.warm();
  for (const w of writers) {
    const o = document.createElement('option');
    o.value = w.name;
    o.textContent = `${w.title} (${w.ending})`;
    $('format').append(o);
  }
  document.body.dataset.ready = 'yes';
  // For the timing script: the workers have readied their memory and warmed
  // their code, as they do while the visitor picks files.
  await Promise.all(workers.map((w) => w.prepared));
  document.body.dataset.prepared = 'yes';
}

const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', async (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  const entries = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry?.()).filter(Boolean);
  const list = [];
  if (entries.length) for (const entry of entries) await readEntry(entry, list);
  else list.push(...e.dataTransfer.files);
  addFiles(list);
});
for (const id of ['pick-files', 'pick-folder']) {
  $(id).addEventListener('change', (e) => { addFiles(e.target.files); e.target.value = ''; });
}
$('zip').addEventListener('click', downloadZip);
$('cancel').addEventListener('click', () => { for (const w of runners) w.cancel(); });
$('add-cancel').addEventListener('click', cancelAdding);
$('download').addEventListener('click', downloadShown);
$('settings').addEventListener('change', () => {
  saveSettings();
  if (shown) showDocument(shown.entry, shown.slot);
});
$('definitions-reset').addEventListener('click', () => {
  $('definitions').value = defaults.definitions.join('\n');
  saveSettings();
  if (shown) showDocument(shown.entry, shown.slot);
});

// ------------------------------------------------------------ offline

// The service worker (sw.js) keeps the page and the core, so the page opens
// and converts with no network once it has been opened, and it can be
// installed as an app. A new version waits until "Reload" (or until every tab
// of the page is closed): an open page never mixes files of two versions.
async function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  let registration;
  try {
    registration = await navigator.serviceWorker.register('./sw.js', { updateViaCache: 'none' });
  } catch {
    return; // no service worker here (a page from a file, a private window): the page works online
  }
  let reloading = false;
  const offer = () => {
    if (registration.waiting && navigator.serviceWorker.controller) $('update').hidden = false;
  };
  registration.addEventListener('updatefound', () => registration.installing?.addEventListener('statechange', offer));
  navigator.serviceWorker.addEventListener('controllerchange', () => { if (reloading) location.reload(); });
  $('update-reload').addEventListener('click', () => {
    if (!registration.waiting) return;
    reloading = true;
    registration.waiting.postMessage('take-over');
  });
  offer();
}

init();
keepForOffline();
