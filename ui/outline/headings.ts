// The headings of a document for its outline, read from the blocks of its
// rendering: the parser has already found them, with their lines.
import type { BlockRendering } from "../render/incremental";

export interface OutlineHeading {
  /** 1 to 6. */
  readonly level: number;
  readonly text: string;
  /** Its first line in the source, counted from 0. */
  readonly line: number;
  /** The rendering's block that holds it. */
  readonly block: number;
  /** Its place among the headings of that block. */
  readonly inBlock: number;
  /** How deep it stands in the tree: 0 for a heading with no smaller level before it. */
  readonly depth: number;
}

/** Every heading of a rendering, in order, with its depth in the tree. */
export function documentHeadings(rendering: BlockRendering): OutlineHeading[] {
  const out: OutlineHeading[] = [];
  const { blocks, lines } = rendering;
  // Levels of the headings the next one may hang under, outermost first.
  const open: number[] = [];
  for (let block = 0; block < blocks.length; block++) {
    const headings = blocks[block]!.headings;
    if (headings.length === 0) continue;
    const start = lines.start(block);
    headings.forEach((heading, inBlock) => {
      while (open.length > 0 && open[open.length - 1]! >= heading.level) open.pop();
      out.push({ level: heading.level, text: heading.text, line: start + heading.line, block, inBlock, depth: open.length });
      open.push(heading.level);
    });
  }
  return out;
}

/** Whether two heading lists show the same tree (lines aside). */
export function sameTree(a: readonly OutlineEntry[], b: readonly OutlineEntry[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i]!;
    const y = b[i]!;
    if (x.text !== y.text || x.level !== y.level || x.depth !== y.depth) return false;
  }
  return true;
}

/** The heading whose section holds `line`: the last one at or before it; -1 before the first. */
export function headingAt(headings: readonly OutlineHeading[], line: number): number {
  let lo = -1;
  let hi = headings.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (headings[mid]!.line <= line) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** A heading as the outline lists it. */
export interface OutlineEntry {
  readonly level: number;
  readonly text: string;
  readonly depth: number;
}

/** Depth of each heading in the tree, from the levels in order. */
function withDepths(items: ReadonlyArray<{ readonly level: number; readonly text: string }>): OutlineEntry[] {
  const open: number[] = [];
  return items.map(({ level, text }) => {
    while (open.length > 0 && open[open.length - 1]! >= level) open.pop();
    const depth = open.length;
    open.push(level);
    return { level, text, depth };
  });
}

/** First index in the ascending `values` holding at least `value`. */
function firstAtLeast(values: readonly number[], value: number): number {
  let lo = 0;
  let hi = values.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (values[mid]! < value) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * The headings of a document's latest rendering, kept up to date from one
 * rendering to the next by the blocks the edit replaced only: a keystroke
 * in a long document costs the outline next to nothing unless it changes a
 * heading. Lines are read from the rendering when asked for, so headings
 * below an added line need no rewriting.
 */
export class OutlineIndex {
  private rendering: BlockRendering | null = null;
  /** The block of each heading, ascending, and its place among the block's headings. */
  private blockOf: number[] = [];
  private inBlockOf: number[] = [];
  /** The headings as listed: a new array only when a title, level or depth changes. */
  tree: readonly OutlineEntry[] = [];

  get length(): number {
    return this.blockOf.length;
  }

  update(rendering: BlockRendering | null): void {
    if (rendering === this.rendering) return;
    const previous = this.rendering;
    this.rendering = rendering;
    const change = rendering?.change ?? null;
    if (rendering === null) this.set([], [], []);
    else if (previous !== null && change !== null && change.previousBlocks === previous.blocks) this.patch(rendering, previous, change);
    else this.rebuild(rendering);
  }

  /** Where heading `index` stands: its source line and its block. */
  place(index: number): { line: number; block: number; inBlock: number } | null {
    const rendering = this.rendering;
    const block = this.blockOf[index];
    if (rendering === null || block === undefined) return null;
    const inBlock = this.inBlockOf[index]!;
    return { line: rendering.lines.start(block) + rendering.blocks[block]!.headings[inBlock]!.line, block, inBlock };
  }

  /** The heading whose section holds `line`: the last one at or before it; -1 before the first. */
  headingAt(line: number): number {
    let lo = -1;
    let hi = this.blockOf.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.place(mid)!.line <= line) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  private set(blockOf: number[], inBlockOf: number[], items: ReadonlyArray<{ level: number; text: string }>): void {
    this.blockOf = blockOf;
    this.inBlockOf = inBlockOf;
    const tree = withDepths(items);
    if (!sameTree(this.tree, tree)) this.tree = tree;
  }

  private rebuild(rendering: BlockRendering): void {
    const blockOf: number[] = [];
    const inBlockOf: number[] = [];
    const items: Array<{ level: number; text: string }> = [];
    rendering.blocks.forEach((block, index) => {
      block.headings.forEach((heading, inBlock) => {
        blockOf.push(index);
        inBlockOf.push(inBlock);
        items.push(heading);
      });
    });
    this.set(blockOf, inBlockOf, items);
  }

  private patch(rendering: BlockRendering, previous: BlockRendering, change: NonNullable<BlockRendering["change"]>): void {
    const { from, previousEnd, end } = change;
    // A paste of very many blocks: more than a call takes arguments.
    if (end - from > 1024) return this.rebuild(rendering);
    const lo = firstAtLeast(this.blockOf, from);
    const hi = firstAtLeast(this.blockOf, previousEnd);
    const blocks: number[] = [];
    const places: number[] = [];
    const added: Array<{ level: number; text: string }> = [];
    for (let block = from; block < end; block++) {
      rendering.blocks[block]!.headings.forEach((heading, inBlock) => {
        blocks.push(block);
        places.push(inBlock);
        added.push(heading);
      });
    }
    // Same titles and levels where the edit was: the tree stays as it is.
    let same = added.length === hi - lo;
    for (let k = 0; same && k < added.length; k++) {
      const before = previous.blocks[this.blockOf[lo + k]!]!.headings[this.inBlockOf[lo + k]!]!;
      same = before.level === added[k]!.level && before.text === added[k]!.text;
    }
    const shift = end - previousEnd;
    const blockOf = this.blockOf;
    blockOf.splice(lo, hi - lo, ...blocks);
    this.inBlockOf.splice(lo, hi - lo, ...places);
    if (shift !== 0) for (let k = lo + blocks.length; k < blockOf.length; k++) blockOf[k]! += shift;
    if (same) return;
    const items = blockOf.map((block, k) => rendering.blocks[block]!.headings[this.inBlockOf[k]!]!);
    this.set(blockOf, this.inBlockOf, items);
  }
}
