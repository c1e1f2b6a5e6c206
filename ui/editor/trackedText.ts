// The editor's whole text as one string, kept in step with its changes.
//
// Building the text from CodeMirror's document tree, or cutting it out of the
// previous whole text, costs time proportional to the document on every
// keystroke: engines keep a concatenation as a lazy rope, and cutting a slice
// out of a rope first flattens all of it. Here the text is instead described
// as a short list of pieces of flat strings (the text we started from, and the
// inserted texts), and each new whole text is concatenated from slices of
// those, which copies nothing. Whoever reads the result pays for flattening
// it once; we never read it ourselves.

/** A change in the coordinates of the text before it: [from, to) replaced by `insert`. */
export interface TextEdit {
  from: number;
  to: number;
  insert: string;
}

interface Piece {
  /** A flat string, or one cut from a flat string. */
  source: string;
  /** Identifies `source`, so that pieces can be joined without comparing texts. */
  id: number;
  from: number;
  to: number;
}

/** Inserted pieces up to this length are joined to a neighbouring short piece. */
const SHORT = 256;
/** Beyond this many pieces the text is flattened once and starts over as one piece. */
const MAX_PIECES = 48;

let nextId = 1;

export class TrackedText {
  private pieces: Piece[];
  private whole: string;

  constructor(text: string) {
    this.whole = text;
    this.pieces = text === "" ? [] : [{ source: text, id: nextId++, from: 0, to: text.length }];
  }

  /** The whole text. */
  get text(): string {
    return this.whole;
  }

  get length(): number {
    return this.whole.length;
  }

  /**
   * Applies changes given in ascending order, not overlapping, all in the
   * coordinates of the current text, and returns the new whole text.
   */
  apply(edits: readonly TextEdit[]): string {
    if (edits.length === 0) return this.whole;
    const out: Piece[] = [];
    const old = this.pieces;
    let index = 0; // first old piece that may still be copied
    let start = 0; // offset of old[index] in the current text
    const copy = (from: number, to: number) => {
      while (index < old.length && start + (old[index]!.to - old[index]!.from) <= from) {
        start += old[index]!.to - old[index]!.from;
        index++;
      }
      let i = index;
      let s = start;
      while (i < old.length && s < to) {
        const p = old[i]!;
        const len = p.to - p.from;
        const a = Math.max(from, s);
        const b = Math.min(to, s + len);
        if (a < b) push(out, { source: p.source, id: p.id, from: p.from + (a - s), to: p.from + (b - s) });
        if (s + len > to) break;
        s += len;
        i++;
      }
    };
    let pos = 0;
    for (const e of edits) {
      copy(pos, e.from);
      if (e.insert !== "") push(out, { source: e.insert, id: nextId++, from: 0, to: e.insert.length });
      pos = e.to;
    }
    copy(pos, this.whole.length);

    let text = "";
    for (const p of out) text += p.from === 0 && p.to === p.source.length ? p.source : p.source.slice(p.from, p.to);
    if (out.length > MAX_PIECES) {
      // Flatten once (reading one character makes the engine do it) and start over.
      text.charCodeAt(0);
      this.pieces = [{ source: text, id: nextId++, from: 0, to: text.length }];
    } else this.pieces = out;
    this.whole = text;
    return text;
  }
}

/** Appends a piece, joining it to the last one where that keeps the list short. */
function push(out: Piece[], piece: Piece): void {
  const last = out[out.length - 1];
  if (last) {
    if (last.id === piece.id && last.to === piece.from) {
      last.to = piece.to;
      return;
    }
    const lastLen = last.to - last.from;
    const len = piece.to - piece.from;
    if (lastLen + len <= SHORT) {
      const joined = last.source.slice(last.from, last.to) + piece.source.slice(piece.from, piece.to);
      out[out.length - 1] = { source: joined, id: nextId++, from: 0, to: joined.length };
      return;
    }
  }
  out.push(piece);
}
