// The meeting of source lines and preview offsets. Each block of the
// rendering spans some source lines and some height on the page: a line
// inside a block meets the offset at the same share of the block's height,
// and the blank lines between two blocks meet the gap between their boxes.
// Lines before the first block meet the space above it, lines after the last
// one the rest of the content.
// Lines are counted from 0 and may have a fraction (a part of a line scrolled
// past); offsets are pixels from the top of the preview's scrolled content.

/** Where a block stands in the source: the subset of `BlockLines` used here. */
export interface SourceBlocks {
  readonly length: number;
  readonly lineCount: number;
  start(block: number): number;
  end(block: number): number;
  blockAt(line: number): number;
}

export interface BlockBox {
  readonly top: number;
  readonly bottom: number;
}

export interface PreviewLayout {
  readonly blocks: SourceBlocks;
  /** Where a block stands on the page; null when it shows nothing. */
  box(block: number): BlockBox | null;
  /** Height of the whole scrolled content. */
  readonly height: number;
}

// How far to look for a block with a box beside one without.
const NEAR = 16;

interface Point {
  readonly line: number;
  readonly y: number;
}

function between(from: Point, to: Point, value: number, along: "line" | "y"): number {
  const other = along === "line" ? "y" : "line";
  const span = to[along] - from[along];
  if (span <= 0) return from[other];
  const share = Math.min(1, Math.max(0, (value - from[along]) / span));
  return from[other] + share * (to[other] - from[other]);
}

/** The first block from `block` on (up to a few) with a box. */
function boxedAfter(layout: PreviewLayout, block: number): number {
  for (let at = block; at < layout.blocks.length && at < block + NEAR; at++) {
    if (layout.box(at) !== null) return at;
  }
  return -1;
}

/** The last block from `block` back (up to a few) with a box. */
function boxedBefore(layout: PreviewLayout, block: number): number {
  for (let at = block; at >= 0 && at > block - NEAR; at--) {
    if (layout.box(at) !== null) return at;
  }
  return -1;
}

const endOf = (layout: PreviewLayout): Point => ({ line: layout.blocks.lineCount, y: layout.height });

/** The preview offset that meets a source line. */
export function offsetOfLine(layout: PreviewLayout, line: number): number {
  const { blocks } = layout;
  const at = Math.max(0, line);
  const block = blocks.blockAt(Math.floor(at));
  let from: Point = { line: 0, y: 0 };
  if (block >= 0) {
    const box = layout.box(block);
    if (box !== null && at < blocks.end(block)) {
      return between({ line: blocks.start(block), y: box.top }, { line: blocks.end(block), y: box.bottom }, at, "line");
    }
    const before = box !== null ? block : boxedBefore(layout, block);
    if (before >= 0) from = { line: blocks.end(before), y: layout.box(before)!.bottom };
  }
  const after = boxedAfter(layout, block + 1);
  const to = after >= 0 ? { line: blocks.start(after), y: layout.box(after)!.top } : endOf(layout);
  return between(from, to, at, "line");
}

/** The top of the first block from `block` on that has a box; the end of the content past them. */
function topFrom(layout: PreviewLayout, block: number): number {
  const boxed = boxedAfter(layout, block);
  return boxed >= 0 ? layout.box(boxed)!.top : layout.height;
}

/** The source line that meets a preview offset. */
export function lineAtOffset(layout: PreviewLayout, y: number): number {
  const { blocks } = layout;
  // The last block whose box starts at or above `y`.
  let lo = -1;
  let hi = blocks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (topFrom(layout, mid) <= y) lo = mid;
    else hi = mid - 1;
  }
  let from: Point = { line: 0, y: 0 };
  let next = 0;
  if (lo >= 0) {
    const block = boxedAfter(layout, lo);
    const box = block >= 0 ? layout.box(block)! : null;
    if (box !== null && block >= 0) {
      if (y < box.bottom) {
        return between({ line: blocks.start(block), y: box.top }, { line: blocks.end(block), y: box.bottom }, y, "y");
      }
      from = { line: blocks.end(block), y: box.bottom };
      next = block + 1;
    } else {
      next = lo + 1;
    }
  }
  const after = boxedAfter(layout, next);
  const to = after >= 0 ? { line: blocks.start(after), y: layout.box(after)!.top } : endOf(layout);
  return between(from, to, y, "y");
}
