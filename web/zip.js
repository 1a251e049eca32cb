// A stored (uncompressed) zip archive: local headers, the files' bytes, the
// central directory and its end record. Names are UTF-8 (flag bit 11); every
// entry is dated 1980-01-01 00:00 so that the same files give the same bytes.
// Sizes stay below 4 GiB (no zip64): a browser could not hold more anyway.

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

const kDosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01
const kDosTime = 0;

// files: [{path: "folder/name.rtf", bytes: Uint8Array}] -> Uint8Array
export function storedZip(files) {
  const encoder = new TextEncoder();
  const entries = files.map((f) => ({ name: encoder.encode(f.path), bytes: f.bytes, crc: crc32(f.bytes), offset: 0 }));
  let size = 22;
  for (const e of entries) size += 30 + e.name.length + e.bytes.length + 46 + e.name.length;
  if (entries.length > 0xffff || size > 0xffffffff) throw new Error('too many or too large files for a zip without zip64');
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  let at = 0;
  const u16 = (v) => { view.setUint16(at, v, true); at += 2; };
  const u32 = (v) => { view.setUint32(at, v >>> 0, true); at += 4; };
  const header = (e) => {
    u16(20); // version needed: 2.0
    u16(0x0800); // UTF-8 names
    u16(0); // stored
    u16(kDosTime); u16(kDosDate);
    u32(e.crc); u32(e.bytes.length); u32(e.bytes.length);
    u16(e.name.length);
  };
  for (const e of entries) {
    e.offset = at;
    u32(0x04034b50);
    header(e);
    u16(0); // extra field
    out.set(e.name, at); at += e.name.length;
    out.set(e.bytes, at); at += e.bytes.length;
  }
  const directory = at;
  for (const e of entries) {
    u32(0x02014b50);
    u16(0x0314); // made by: Unix, 2.0
    header(e);
    u16(0); u16(0); u16(0); u16(0); // extra, comment, disk, internal attributes
    u32(0o100644 << 16); // a plain file, rw-r--r--
    u32(e.offset);
    out.set(e.name, at); at += e.name.length;
  }
  const directorySize = at - directory;
  u32(0x06054b50);
  u16(0); u16(0);
  u16(entries.length); u16(entries.length);
  u32(directorySize); u32(directory);
  u16(0);
  return out;
}
