// What a dropped file is, by its name: a disk image (*.img), a document file
// (*.wp1) or something else, compared without regard to case.
export function kindOf(name) {
  if (/\.img$/i.test(name)) return 'image';
  if (/\.wp1$/i.test(name)) return 'document';
  return 'other';
}

