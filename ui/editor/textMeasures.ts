// Small text measures shared by the editor, its pane header and the status bar.
// Lines are separated by the line feed only; a carriage return is an ordinary
// character. Offsets and columns count UTF-16 code units.

export interface CursorPosition {
  line: number;
  column: number;
}

export interface DocumentStats {
  words: number;
  lines: number;
}

export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

/** Line and column (both from 1) of an offset; the offset is clamped to the text. */
export function cursorPosition(text: string, offset: number): CursorPosition {
  let pos = Number.isFinite(offset) ? Math.trunc(offset) : 0;
  if (pos < 0) pos = 0;
  if (pos > text.length) pos = text.length;
  let line = 1;
  let lineStart = 0;
  for (let i = text.indexOf("\n"); i !== -1 && i < pos; i = text.indexOf("\n", i + 1)) {
    line++;
    lineStart = i + 1;
  }
  return { line, column: pos - lineStart + 1 };
}

/** Whether a UTF-16 code unit is white space as `\s` and `trim` understand it. */
function isSpace(c: number): boolean {
  if (c < 0x80) return c === 0x20 || (c >= 0x09 && c <= 0x0d);
  return (
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

/** Word count (pieces between runs of whitespace) and line count (1 + line feeds). */
export function documentStats(text: string): DocumentStats {
  // One pass over the code units: a regular expression over a large text
  // builds one match per word, which costs many times more.
  let lines = 1;
  let words = 0;
  let inWord = false;
  for (let i = 0, n = text.length; i < n; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x0a) {
      lines++;
      inWord = false;
    } else if (isSpace(c)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      words++;
    }
  }
  return { words, lines };
}

const CHUNK = 1 << 16;
let encoder: TextEncoder | null = null;
let scratch: Uint8Array | null = null;

/** Texts from this length on are remembered: the last one is often counted again. */
const REMEMBERED_LENGTH = 1 << 16;
let lastCounted: { text: string; bytes: number } | null = null;

/** UTF-8 length of a text; an unpaired surrogate counts as its 3-byte replacement. */
export function utf8Length(text: string): number {
  if (text.length < REMEMBERED_LENGTH) return countUtf8(text);
  // The pane's label and the editor both count a document as it opens.
  if (lastCounted !== null && lastCounted.text === text) return lastCounted.bytes;
  const bytes = countUtf8(text);
  lastCounted = { text, bytes };
  return bytes;
}

function countUtf8(text: string): number {
  if (typeof TextEncoder === "undefined") return utf8LengthByHand(text);
  // The native encoder counts far faster than a loop over code units; it
  // writes the same replacement for unpaired surrogates. Chunks never split
  // a surrogate pair.
  encoder ??= new TextEncoder();
  scratch ??= new Uint8Array(CHUNK * 3);
  const n = text.length;
  let bytes = 0;
  for (let i = 0; i < n; ) {
    let end = Math.min(i + CHUNK, n);
    if (end < n) {
      const c = text.charCodeAt(end - 1);
      if (c >= 0xd800 && c <= 0xdbff) end--;
    }
    bytes += encoder.encodeInto(text.slice(i, end), scratch).written;
    i = end;
  }
  return bytes;
}

export function utf8LengthByHand(text: string): number {
  let bytes = 0;
  const n = text.length;
  for (let i = 0; i < n; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < n) {
      const d = text.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) {
        bytes += 4;
        i++;
      } else bytes += 3;
    } else bytes += 3;
  }
  return bytes;
}

/** Size label of the editor pane header: "1023 B", "1.0 KB", "1.5 KB". */
export function formatByteSize(text: string): string {
  return byteSizeLabel(utf8Length(text));
}

export function byteSizeLabel(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  return `${(bytes / 1024).toFixed(1)} KB`;
}

/** A replaced span: [from, to) of the old text became [fromB, toB) of the new one. */
export interface ChangedSpan {
  fromA: number;
  toA: number;
  fromB: number;
  toB: number;
}

/**
 * How many UTF-8 bytes a set of changes adds (negative: removes), reading only
 * around the changed spans. Each span is widened by one code unit on each side
 * so that surrogate pairs cut by a span's edge are counted as in the whole
 * text; spans whose widened windows meet are counted together.
 */
export function utf8LengthDelta(
  spans: readonly ChangedSpan[],
  oldLength: number,
  newLength: number,
  sliceOld: (from: number, to: number) => string,
  sliceNew: (from: number, to: number) => string,
): number {
  let delta = 0;
  let i = 0;
  while (i < spans.length) {
    const first = spans[i]!;
    let last = first;
    let j = i + 1;
    while (j < spans.length && spans[j]!.fromA < last.toA + 2) last = spans[j++]!;
    const a0 = Math.max(0, first.fromA - 1);
    const a1 = Math.min(oldLength, last.toA + 1);
    const b0 = first.fromB - (first.fromA - a0);
    const b1 = Math.min(newLength, last.toB + (a1 - last.toA));
    delta += utf8Length(sliceNew(b0, b1)) - utf8Length(sliceOld(a0, a1));
    i = j;
  }
  return delta;
}

/** The single replacement that turns `a` into `b`, trimmed to what actually differs. */
export function minimalChange(a: string, b: string): TextChange {
  const n = Math.min(a.length, b.length);
  let p = 0;
  while (p < n && a.charCodeAt(p) === b.charCodeAt(p)) p++;
  let q = 0;
  const maxQ = n - p;
  while (q < maxQ && a.charCodeAt(a.length - 1 - q) === b.charCodeAt(b.length - 1 - q)) q++;
  return { from: p, to: a.length - q, insert: b.slice(p, b.length - q) };
}
