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
export function sameTree(a: readonly OutlineHeading[], b: readonly OutlineHeading[]): boolean {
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
