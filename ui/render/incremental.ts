// Incremental static rendering. The rendering of a text is kept as a list of
// top-level blocks, each with its own HTML; after an edit only the blocks
// around the changed lines are parsed again and every other block is reused.
// Concatenating the blocks' HTML always gives exactly `renderStaticHtml` of
// the whole text: whenever the shortcut could differ, the whole text is
// parsed again.
import type MarkdownIt from "markdown-it";
import type Token from "markdown-it/lib/token.mjs";
import { createMarkdownParser, fillPlainCode, type FenceRecord } from "./markdown";

/** The rendering of one top-level block. Never changed once built. */
export interface RenderedBlock {
  /** HTML with code placeholders numbered from 0 within the block. */
  readonly raw: string;
  /** The block's code blocks, in order; empty for most blocks. */
  readonly fences: readonly FenceRecord[];
  /** HTML with plain code figures in place of the placeholders. */
  readonly html: string;
}

export interface BlockRendering {
  readonly text: string;
  readonly blocks: readonly RenderedBlock[];
  /** Whether the last update parsed the whole text. */
  readonly full: boolean;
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

interface Entry {
  /** First source line. */
  start: number;
  /** Line after the block, as the parser reports it. */
  end: number;
  kind: Kind;
  block: RenderedBlock;
}

// A region larger than this share of the document is parsed as a whole.
const MAX_REGION_SHARE = 0.5;
// How many more blocks the region may grow by before giving up.
const MAX_EXTENSIONS = 64;

/** Whether text[from, to) holds a carriage return or a NUL character. */
function hasShiftingCharacters(text: string, from: number, to: number): boolean {
  const cr = text.indexOf("\r", from);
  if (cr !== -1 && cr < to) return true;
  const nul = text.indexOf("\0", from);
  return nul !== -1 && nul < to;
}

const isBlankLine = (line: string): boolean => /^[ \t]*$/.test(line);

function lineStartsOf(text: string, from: number, to: number, out: number[]): void {
  let at = text.indexOf("\n", from);
  while (at !== -1 && at < to) {
    out.push(at + 1);
    at = text.indexOf("\n", at + 1);
  }
}

/** Index of the last element of `starts` that is <= `value` (starts[0] <= value). */
function lastAtOrBefore(starts: readonly number[], value: number): number {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid]! <= value) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** Length of the common prefix of two texts, comparing long runs natively. */
function commonPrefix(a: string, b: string): number {
  const limit = Math.min(a.length, b.length);
  let at = 0;
  for (let step = 4096; step >= 1; step >>= 2) {
    while (at + step <= limit && a.substr(at, step) === b.substr(at, step)) at += step;
  }
  while (at < limit && a.charCodeAt(at) === b.charCodeAt(at)) at++;
  return at;
}

function commonSuffix(a: string, b: string, limit: number): number {
  let n = 0;
  for (let step = 4096; step >= 1; step >>= 2) {
    while (n + step <= limit && a.substr(a.length - n - step, step) === b.substr(b.length - n - step, step)) n += step;
  }
  while (n < limit && a.charCodeAt(a.length - 1 - n) === b.charCodeAt(b.length - 1 - n)) n++;
  return n;
}

/**
 * Keeps the block rendering of the latest text and updates it from the
 * previous one. One instance per live view.
 */
export class IncrementalRenderer {
  private readonly fences: FenceRecord[] = [];
  private readonly md: MarkdownIt = createMarkdownParser(this.fences);
  private text = "";
  private lineStarts: number[] = [0];
  private entries: Entry[] = [];
  private references: Record<string, unknown> | undefined;
  private rendering: BlockRendering = { text: "", blocks: [], full: true };
  /** Whether the text holds line ends the parser normalises, or NUL characters. */
  private shifted = false;

  /** The rendering of `text`, reusing what it can of the previous one. */
  update(input: string | null | undefined): BlockRendering {
    const text = input ?? "";
    if (text === this.rendering.text && this.entries.length === this.rendering.blocks.length) return this.rendering;
    const partial = this.text !== "" && this.updatePart(text);
    if (!partial) this.renderAll(text);
    this.text = text;
    this.rendering = { text, blocks: this.entries.map((e) => e.block), full: !partial };
    return this.rendering;
  }

  /** Parses `tokens` (top level) into entries whose lines start at `lineOffset`. */
  private blocksOf(tokens: Token[], env: object, lineOffset: number): Entry[] {
    const out: Entry[] = [];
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
      const map = first.map ?? [0, 0];
      const type = first.type;
      out.push({
        start: map[0] + lineOffset,
        end: map[1] + lineOffset,
        kind:
          type === "bullet_list_open" || type === "ordered_list_open" || type === "code_block" ? Kind.Open : Kind.Closed,
        block: { raw, fences, html },
      });
      i = end;
    }
    return out;
  }

  private renderAll(text: string): void {
    this.shifted = hasShiftingCharacters(text, 0, text.length);
    const env: { references?: Record<string, unknown> } = {};
    const tokens = this.md.parse(text, env);
    this.entries = this.blocksOf(tokens, env, 0);
    this.references = env.references;
    const starts = [0];
    lineStartsOf(text, 0, text.length, starts);
    this.lineStarts = starts;
  }

  /** Re-parses only the blocks around the edit; false when that is not safe. */
  private updatePart(text: string): boolean {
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
    const delta = text.length - old.length;
    const starts = this.lineStarts;
    const entries = this.entries;
    if (entries.length === 0) return false;

    // Lines of the old text that the edit touches.
    const firstLine = lastAtOrBefore(starts, prefix);
    const lastLine = lastAtOrBefore(starts, oldEnd);
    const oldLines = starts.length;
    const lineText = (line: number) =>
      old.slice(starts[line]!, line + 1 < oldLines ? starts[line + 1]! - 1 : old.length);

    // Start: the first line of a block at or before the edit, after a blank
    // line, and not after a block that could take in what follows.
    let first = lastEntryAtOrBefore(entries, firstLine);
    for (;;) {
      const start = entries[first]!.start;
      if (first === 0) break;
      if (start >= 1 && isBlankLine(lineText(start - 1)) && entries[first - 1]!.kind === Kind.Closed) break;
      first -= 1;
    }
    const startLine = first === 0 ? 0 : entries[first]!.start;

    // End: the first line of a later block, after a blank line that the edit
    // leaves alone, such that the re-parsed region does not run into it.
    let next = first;
    while (next < entries.length && entries[next]!.start < lastLine + 2) next++;
    for (let attempt = 0; attempt <= MAX_EXTENSIONS; attempt++) {
      while (next < entries.length && !isBlankLine(lineText(entries[next]!.start - 1))) next++;
      const endLine = next < entries.length ? entries[next]!.start : oldLines;
      const fromChar = starts[startLine]!;
      const oldToChar = endLine < oldLines ? starts[endLine]! : old.length;
      if (oldToChar - fromChar > old.length * MAX_REGION_SHARE && old.length > 4096) return false;
      const newToChar = oldToChar + delta;
      const region = text.slice(fromChar, newToChar);
      // Link reference definitions change other blocks' links.
      if (region.includes("]:") || old.slice(fromChar, oldToChar).includes("]:")) return false;

      const env: { references?: Record<string, unknown> } = {
        references: this.references ? { ...this.references } : undefined,
      };
      const tokens = this.md.parse(region, env);
      const regionLines = region.length === 0 ? 0 : countLines(region);
      const parsed = this.blocksOf(tokens, env, startLine);
      const last = parsed[parsed.length - 1];
      const runsOn =
        next < entries.length &&
        last !== undefined &&
        (last.kind === Kind.Open || last.end >= startLine + regionLines);
      if (runsOn) {
        next += 1;
        continue;
      }

      // Splice: the lines and blocks after the region move by the change in
      // line count.
      const newStarts = starts.slice(0, firstLine + 1);
      const tailFrom = lastLine + 1;
      const tailChar = tailFrom < oldLines ? starts[tailFrom]! + delta : text.length + 1;
      lineStartsOf(text, starts[firstLine]!, tailChar - 1, newStarts);
      const lineDelta = newStarts.length - (lastLine + 1);
      for (let line = tailFrom; line < oldLines; line++) newStarts.push(starts[line]! + delta);

      const tail = entries.slice(next);
      if (lineDelta !== 0) {
        for (let k = 0; k < tail.length; k++) {
          const e = tail[k]!;
          tail[k] = { start: e.start + lineDelta, end: e.end + lineDelta, kind: e.kind, block: e.block };
        }
      }
      this.entries = entries.slice(0, first).concat(parsed, tail);
      this.lineStarts = newStarts;
      return true;
    }
    return false;
  }
}

/** Index of the last entry starting at or before `line`, or 0. */
function lastEntryAtOrBefore(entries: readonly Entry[], line: number): number {
  let lo = 0;
  let hi = entries.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (entries[mid]!.start <= line) lo = mid;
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
