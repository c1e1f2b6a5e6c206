// Incremental static rendering. The rendering of a text is kept as a list of
// top-level blocks, each with its own HTML; after an edit only the blocks
// around the changed lines are parsed again and every other block is reused.
// Concatenating the blocks' HTML always gives exactly `renderStaticHtml` of
// the whole text: whenever the shortcut could differ, the whole text is
// parsed again.
import type MarkdownIt from "markdown-it";
import type Token from "markdown-it/lib/token.mjs";
import { WHOLE_DOCUMENT_MARKS } from "./extensions";
import { frontMatterEnd, type RegionEnv } from "./extensions/frontMatter";
import { createMarkdownParser, fillPlainCode, type FenceRecord, type RenderOptions } from "./markdown";

/** A heading inside a block, as the parser found it. */
export interface BlockHeading {
  /** 1 to 6. */
  readonly level: number;
  /** Its text as a reader sees it: inline marks dropped, formulas by their TeX source. */
  readonly text: string;
  /** Its first line, counted from the first line of its block. */
  readonly line: number;
}

/** The rendering of one top-level block. Never changed once built. */
export interface RenderedBlock {
  /** HTML with code placeholders numbered from 0 within the block. */
  readonly raw: string;
  /** The block's code blocks, in order; empty for most blocks. */
  readonly fences: readonly FenceRecord[];
  /** HTML with plain code figures in place of the placeholders. */
  readonly html: string;
  /** The headings in the block, in order; empty for most blocks. */
  readonly headings: readonly BlockHeading[];
}

/**
 * Where the blocks of a rendering stand in its text, in lines counted from 0
 * as the parser counts them (a line feed, a CR LF pair or a lone CR ends a
 * line). The footnotes, gathered at the end from all over the text, stand at
 * the text's end with no lines of their own. Never changed once built.
 */
export class BlockLines {
  constructor(
    /** Each block's first line and the line after it, two numbers per block. */
    private readonly bounds: Int32Array,
    /** How many lines the text has; a final line break opens an empty last line. */
    readonly lineCount: number,
  ) {}

  /** How many blocks there are. */
  get length(): number {
    return this.bounds.length >> 1;
  }

  /** The first line of a block. */
  start(block: number): number {
    return this.bounds[2 * block]!;
  }

  /** The line after a block's last line. */
  end(block: number): number {
    return this.bounds[2 * block + 1]!;
  }

  /** The last block that starts at or before `line`; -1 when none does. */
  blockAt(line: number): number {
    const bounds = this.bounds;
    let lo = -1;
    let hi = (bounds.length >> 1) - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (bounds[2 * mid]! <= line) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  /** The first-and-after lines of every block, as a new array (for tests and tools). */
  toArray(): Array<[number, number]> {
    const out: Array<[number, number]> = [];
    for (let block = 0; block < this.length; block++) out.push([this.start(block), this.end(block)]);
    return out;
  }
}

/**
 * How a rendering differs from the one it was updated from: the blocks
 * [from, previousEnd) of that one became the blocks [from, end) of this one;
 * every other block is the same object, those after the change moved by
 * end - previousEnd places.
 */
export interface BlockChange {
  /** The `blocks` of the rendering updated from. */
  readonly previousBlocks: readonly RenderedBlock[];
  readonly from: number;
  readonly previousEnd: number;
  readonly end: number;
}

export interface BlockRendering {
  readonly text: string;
  readonly blocks: readonly RenderedBlock[];
  /** Where each of `blocks` stands in `text`. */
  readonly lines: BlockLines;
  /** Whether the last update parsed the whole text. */
  readonly full: boolean;
  /** What changed since the rendering before, when only some blocks were parsed again. */
  readonly change: BlockChange | null;
}

const NO_HEADINGS: readonly BlockHeading[] = Object.freeze([]);

/** The plain text of a heading's inline content. */
function inlineText(token: Token | undefined): string {
  if (token === undefined || token.type !== "inline") return "";
  let text = "";
  const add = (children: readonly Token[] | null): void => {
    for (const child of children ?? []) {
      switch (child.type) {
        case "text":
        case "code_inline":
        case "math_inline":
          text += child.content;
          break;
        case "softbreak":
        case "hardbreak":
          text += " ";
          break;
        case "image":
          add(child.children);
          break;
      }
    }
  };
  add(token.children);
  return text.replace(/\s+/g, " ").trim();
}

/** The headings among `tokens`, with lines counted from `firstLine`. */
function headingsOf(tokens: readonly Token[], from: number, to: number, firstLine: number): readonly BlockHeading[] {
  let headings: BlockHeading[] | null = null;
  for (let i = from; i < to; i++) {
    const token = tokens[i]!;
    if (token.type !== "heading_open") continue;
    headings ??= [];
    headings.push({
      level: Number(token.tag.slice(1)),
      text: inlineText(tokens[i + 1]),
      line: (token.map?.[0] ?? firstLine) - firstLine,
    });
  }
  return headings ?? NO_HEADINGS;
}

/** The complete static HTML of a block rendering. */
export function blocksHtml(blocks: readonly RenderedBlock[]): string {
  let html = "";
  for (const block of blocks) html += block.html;
  return html;
}

/** Whether later lines can still join a block, even across blank lines. */
const Kind = {
  Closed: 0,
  /** Lists and indented code continue after blank lines. */
  Open: 1,
} as const;
type Kind = (typeof Kind)[keyof typeof Kind];

// A region larger than this share of the document is parsed as a whole.
const MAX_REGION_SHARE = 0.5;
// How many more blocks the region may grow by before giving up.
const MAX_EXTENSIONS = 64;

/** Whether text[from, to) holds a carriage return or a NUL character. */
function hasShiftingCharacters(text: string, from: number, to: number): boolean {
  const part = from === 0 && to === text.length ? text : text.slice(from, to);
  return part.includes("\r") || part.includes("\0");
}

const isBlankLine = (line: string): boolean => /^[ \t]*$/.test(line);

/** Whether a text holds a mark whose block changes others far away. */
const holdsWholeDocumentMark = (text: string): boolean => WHOLE_DOCUMENT_MARKS.some((mark) => text.includes(mark));


function lineStartsOf(text: string, from: number, to: number, out: number[]): void {
  let at = text.indexOf("\n", from);
  while (at !== -1 && at < to) {
    out.push(at + 1);
    at = text.indexOf("\n", at + 1);
  }
}

/**
 * `bounds` with the numbers in [start, end) replaced by `inserted`, and
 * `shift` added to every number after them: a new array.
 */
function spliceBounds(
  bounds: Int32Array,
  start: number,
  end: number,
  inserted: readonly number[],
  shift: number,
): Int32Array<ArrayBuffer> {
  const out = new Int32Array(bounds.length - (end - start) + inserted.length);
  out.set(bounds.subarray(0, start));
  out.set(inserted, start);
  const after = start + inserted.length;
  out.set(bounds.subarray(end), after);
  if (shift !== 0) for (let k = after; k < out.length; k++) out[k]! += shift;
  return out;
}

/** Index of the last element of `starts` that is <= `value` (the first one is). */
function lastAtOrBefore(starts: ShiftedList, value: number): number {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts.at(mid) <= value) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// Below this many characters the texts are compared one character at a time.
const SHORT_RUN = 32;

/**
 * Length of the common prefix of two texts. Halves of the remaining range
 * are compared natively in one step each, so a long equal run costs about
 * one pass over it and a few dozen comparisons.
 */
export function commonPrefix(a: string, b: string): number {
  let at = 0;
  // The first difference is at or before `hi`.
  let hi = Math.min(a.length, b.length);
  while (hi - at > SHORT_RUN) {
    const mid = at + ((hi - at) >> 1);
    if (a.slice(at, mid) === b.slice(at, mid)) at = mid;
    else hi = mid - 1;
  }
  while (at < hi && a.charCodeAt(at) === b.charCodeAt(at)) at++;
  return at;
}

/** Length of the common suffix of two texts, at most `limit`. */
export function commonSuffix(a: string, b: string, limit: number): number {
  let n = 0;
  let hi = limit;
  const aEnd = a.length;
  const bEnd = b.length;
  while (hi - n > SHORT_RUN) {
    const mid = n + ((hi - n) >> 1);
    if (a.slice(aEnd - mid, aEnd - n) === b.slice(bEnd - mid, bEnd - n)) n = mid;
    else hi = mid - 1;
  }
  while (n < hi && a.charCodeAt(aEnd - 1 - n) === b.charCodeAt(bEnd - 1 - n)) n++;
  return n;
}

// Up to this many items are spliced in place; more are copied, as a call
// takes only so many arguments (a paste may bring thousands of lines).
const MAX_SPLICED = 1024;

/**
 * `items` with [start, end) replaced by `inserted`: the same array, changed
 * in place, or a new one. In place is the cheaper: copying long arrays with
 * `concat` is slow in JavaScriptCore.
 */
function replaceRange<T>(items: T[], start: number, end: number, inserted: readonly T[]): T[] {
  if (inserted.length > MAX_SPLICED) return items.slice(0, start).concat(inserted, items.slice(end));
  items.splice(start, end - start, ...inserted);
  return items;
}

/**
 * Numbers kept in order, where every number from some index on is to be read
 * with one pending shift added. Typing moves the numbers after the cursor at
 * each keystroke; the shift is carried lazily, so only the numbers between
 * one edit and the next are ever rewritten, not all of them.
 */
class ShiftedList {
  /** Stored values; from index `from` on, `by` is still to be added. */
  private values: number[] = [];
  private from = 0;
  private by = 0;

  reset(values: number[]): void {
    this.values = values;
    this.from = values.length;
    this.by = 0;
  }

  get length(): number {
    return this.values.length;
  }

  at(index: number): number {
    return this.values[index]! + (index >= this.from ? this.by : 0);
  }

  /**
   * Replaces the values in [start, end) with `inserted` (actual values) and
   * adds `shift` to every value after them.
   */
  splice(start: number, end: number, inserted: readonly number[], shift: number): void {
    this.moveShiftTo(end);
    const values = this.values;
    if (inserted.length === end - start) {
      for (let k = 0; k < inserted.length; k++) values[start + k] = inserted[k]!;
    } else {
      this.values = replaceRange(values, start, end, inserted);
    }
    this.from = start + inserted.length;
    this.by += shift;
  }

  /** Makes the pending shift start at `to`, applying it to the values in between. */
  private moveShiftTo(to: number): void {
    const values = this.values;
    const limit = Math.min(values.length, Math.max(this.from, to));
    if (this.by !== 0) {
      if (to > this.from) for (let k = this.from; k < limit; k++) values[k]! += this.by;
      else for (let k = to; k < limit; k++) values[k]! -= this.by;
    }
    this.from = to;
  }
}

/**
 * Keeps the block rendering of the latest text and updates it from the
 * previous one. One instance per live view.
 */
export class IncrementalRenderer {
  private readonly fences: FenceRecord[] = [];
  private readonly md: MarkdownIt;
  /** The footnotes listed at the end of the document, if any; no lines of its own. */
  private notes: RenderedBlock | null = null;
  private text = "";
  /** Where each line of the text starts. */
  private readonly lineStarts = new ShiftedList();
  /** Each block's first line and the line after it, two numbers per block, footnotes included. */
  private bounds: Int32Array<ArrayBuffer> = new Int32Array(0);
  private kinds: Kind[] = [];
  private references: Record<string, unknown> | undefined;
  private rendering: BlockRendering = {
    text: "",
    blocks: [],
    lines: new BlockLines(new Int32Array(0), 1),
    full: true,
    change: null,
  };
  /** The blocks replaced by the last partial update, as a change. */
  private lastChange: Omit<BlockChange, "previousBlocks"> | null = null;
  /** Where the text's front matter ends, or -1. */
  private frontMatter = -1;
  /** Whether the text holds line ends the parser normalises, or NUL characters. */
  private shifted = false;

  constructor(options: RenderOptions = {}) {
    this.md = createMarkdownParser(this.fences, options);
  }

  /** The rendering of `text`, reusing what it can of the previous one. */
  update(input: string | null | undefined): BlockRendering {
    const text = input ?? "";
    if (text === this.rendering.text) return this.rendering;
    const blocks = this.text !== "" ? this.updatePart(text) : false;
    if (blocks === false) this.renderAll(text);
    else {
      const change = { previousBlocks: this.rendering.blocks, ...this.lastChange! };
      this.rendering = { text, blocks, lines: new BlockLines(this.bounds, this.lineStarts.length), full: false, change };
    }
    this.text = text;
    return this.rendering;
  }

  /** Parses `tokens` (top level) into blocks whose lines start at `lineOffset`. */
  private blocksOf(
    tokens: Token[],
    env: object,
    lineOffset: number,
  ): { blocks: RenderedBlock[]; lines: number[]; kinds: Kind[]; notes: RenderedBlock | null } {
    const blocks: RenderedBlock[] = [];
    let notes: RenderedBlock | null = null;
    const lines: number[] = [];
    const kinds: Kind[] = [];
    const options = this.md.options;
    for (let i = 0; i < tokens.length; ) {
      const first = tokens[i]!;
      let end = i + 1;
      if (first.nesting === 1) {
        let depth = 1;
        while (depth > 0 && end < tokens.length) depth += tokens[end++]!.nesting;
      }
      this.fences.length = 0;
      const raw = this.md.renderer.render(tokens.slice(i, end), options, env);
      const fences = this.fences.slice();
      const html = fences.length === 0 ? raw : fillPlainCode({ html: raw, fences });
      const start = i;
      i = end;
      // The footnotes come last, gathered from all over the document.
      if (first.type === "footnote_block_open") {
        notes = { raw, fences, html, headings: NO_HEADINGS };
        continue;
      }
      const map = first.map ?? [0, 0];
      const type = first.type;
      lines.push(map[0] + lineOffset, map[1] + lineOffset);
      kinds.push(
        type === "bullet_list_open" || type === "ordered_list_open" || type === "code_block" ? Kind.Open : Kind.Closed,
      );
      blocks.push({ raw, fences, html, headings: headingsOf(tokens, start, end, map[0]) });
    }
    return { blocks, lines, kinds, notes };
  }

  private renderAll(text: string): void {
    this.shifted = hasShiftingCharacters(text, 0, text.length);
    this.frontMatter = frontMatterEnd(text);
    const env: { references?: Record<string, unknown> } = {};
    const tokens = this.md.parse(text, env);
    const { blocks, lines, kinds, notes } = this.blocksOf(tokens, env, 0);
    const starts = [0];
    lineStartsOf(text, 0, text.length, starts);
    this.lineStarts.reset(starts);
    if (notes !== null) {
      blocks.push(notes);
      lines.push(starts.length, starts.length);
    }
    this.bounds = Int32Array.from(lines);
    this.kinds = kinds;
    this.notes = notes;
    this.references = env.references;
    this.rendering = { text, blocks, lines: new BlockLines(this.bounds, starts.length), full: true, change: null };
  }

  /**
   * Re-parses only the blocks around the edit and returns the new list of
   * blocks; false when that is not safe.
   */
  private updatePart(text: string): RenderedBlock[] | false {
    const old = this.text;
    // Line ends the parser normalises, and NUL characters, shift offsets.
    // The old text has none (it was parsed whole otherwise), so only the new
    // part is looked at.
    if (this.shifted) return false;
    const prefix = commonPrefix(old, text);
    const suffix = commonSuffix(old, text, Math.min(old.length, text.length) - prefix);
    const oldEnd = old.length - suffix;
    const newEnd = text.length - suffix;
    if (hasShiftingCharacters(text, prefix, newEnd)) return false;
    // Front matter, only ever at the start, reaches down to its first closing
    // line: an edit up to there may make, unmake or move it.
    const frontMatter = frontMatterEnd(text);
    if (Math.max(frontMatter, this.frontMatter) >= prefix) return false;
    this.frontMatter = frontMatter;
    const delta = text.length - old.length;
    const starts = this.lineStarts;
    const bounds = this.bounds;
    // The blocks with lines; the footnotes, if any, follow them.
    const count = this.kinds.length;
    if (count === 0) return false;
    const kinds = this.kinds;
    const blockStart = (block: number) => bounds[2 * block]!;

    // Lines of the old text that the edit touches.
    const firstLine = lastAtOrBefore(starts, prefix);
    const lastLine = lastAtOrBefore(starts, oldEnd);
    const oldLines = starts.length;
    const lineText = (line: number) =>
      old.slice(starts.at(line), line + 1 < oldLines ? starts.at(line + 1) - 1 : old.length);

    // Start: the first line of a block at or before the edit, after a blank
    // line, and not after a block that could take in what follows.
    let first = lastBlockAtOrBefore(bounds, count, firstLine);
    for (;;) {
      const start = blockStart(first);
      if (first === 0) break;
      if (start >= 1 && isBlankLine(lineText(start - 1)) && kinds[first - 1] === Kind.Closed) break;
      first -= 1;
    }
    const startLine = first === 0 ? 0 : blockStart(first);

    // End: the first line of a later block, after a blank line that the edit
    // leaves alone, such that the re-parsed region does not run into it.
    let next = first;
    while (next < count && blockStart(next) < lastLine + 2) next++;
    for (let attempt = 0; attempt <= MAX_EXTENSIONS; attempt++) {
      while (next < count && !isBlankLine(lineText(blockStart(next) - 1))) next++;
      const endLine = next < count ? blockStart(next) : oldLines;
      const fromChar = starts.at(startLine);
      const oldToChar = endLine < oldLines ? starts.at(endLine) : old.length;
      if (oldToChar - fromChar > old.length * MAX_REGION_SHARE && old.length > 4096) return false;
      const newToChar = oldToChar + delta;
      const region = text.slice(fromChar, newToChar);
      const oldRegion = old.slice(fromChar, oldToChar);
      // Link reference and footnote definitions, and footnote references,
      // change other blocks.
      if (holdsWholeDocumentMark(region) || holdsWholeDocumentMark(oldRegion)) return false;

      const env: { references?: Record<string, unknown> } & RegionEnv = {
        references: this.references ? { ...this.references } : undefined,
        plumetaOffset: fromChar,
      };
      const tokens = this.md.parse(region, env);
      const regionLines = region.length === 0 ? 0 : countLines(region);
      const parsed = this.blocksOf(tokens, env, startLine);
      if (parsed.notes !== null) return false;
      const lastKind = parsed.kinds[parsed.kinds.length - 1];
      const runsOn =
        next < count &&
        lastKind !== undefined &&
        (lastKind === Kind.Open || parsed.lines[parsed.lines.length - 1]! >= startLine + regionLines);
      if (runsOn) {
        next += 1;
        continue;
      }

      // Splice: the lines and blocks after the region move by the change in
      // line count.
      const tailFrom = lastLine + 1;
      const tailChar = tailFrom < oldLines ? starts.at(tailFrom) + delta : text.length + 1;
      const inner: number[] = [];
      lineStartsOf(text, starts.at(firstLine), tailChar - 1, inner);
      const lineDelta = inner.length - (lastLine - firstLine);
      starts.splice(firstLine + 1, tailFrom, inner, delta);
      this.bounds = spliceBounds(bounds, 2 * first, 2 * next, parsed.lines, lineDelta);
      this.kinds = replaceRange(kinds, first, next, parsed.kinds);
      this.lastChange = { from: first, previousEnd: next, end: first + parsed.blocks.length };
      // A new array: the previous rendering stays as it was.
      return replaceRange(this.rendering.blocks.slice(), first, next, parsed.blocks);
    }
    return false;
  }
}

/** Index of the last block starting at or before `line`, or 0. */
function lastBlockAtOrBefore(bounds: Int32Array, count: number, line: number): number {
  let lo = 0;
  let hi = count - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (bounds[2 * mid]! <= line) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

function countLines(text: string): number {
  let lines = 1;
  let at = text.indexOf("\n");
  while (at !== -1) {
    // A final line break does not open another line.
    if (at + 1 < text.length) lines++;
    at = text.indexOf("\n", at + 1);
  }
  return lines;
}
