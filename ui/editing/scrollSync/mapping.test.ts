import { describe, expect, it } from "vitest";
import { BlockLines } from "../../render/incremental";
import { lineAtOffset, offsetOfLine, type BlockBox, type PreviewLayout } from "./mapping";

/** A layout of blocks at the given lines, shown in the given boxes (null: shows nothing). */
function layout(lines: Array<[number, number]>, boxes: Array<[number, number] | null>, lineCount: number, height: number): PreviewLayout {
  const blocks = new BlockLines(Int32Array.from(lines.flat()), lineCount);
  return {
    blocks,
    height,
    box: (block): BlockBox | null => {
      const box = boxes[block];
      return box ? { top: box[0], bottom: box[1] } : null;
    },
  };
}

// A heading on line 0, a paragraph on lines 2-4, a list on line 6; 8 lines.
// Each block's box on the page, with margins between them.
const PAGE = layout([[0, 1], [2, 5], [6, 7]], [[10, 50], [70, 170], [190, 210]], 8, 240);

describe("scroll sync between source lines and preview offsets", () => {
  // [line, offset]: both ways.
  const table: Array<[string, number, number]> = [
    ["start of the text: top of its first block", 0, 10],
    ["inside the first block", 0.5, 30],
    ["end of the first block", 1, 50],
    ["blank line between two blocks: the gap", 1.5, 60],
    ["first line of the paragraph", 2, 70],
    ["inside a taller block, in proportion", 3.5, 120],
    ["last line of the text: the rest of the page", 7.5, 225],
    ["end of the text: bottom of the content", 8, 240],
  ];

  it.each(table)("%s (line %d, offset %d)", (_name, line, offset) => {
    expect(offsetOfLine(PAGE, line)).toBeCloseTo(offset, 6);
    expect(lineAtOffset(PAGE, offset)).toBeCloseTo(line, 6);
  });

  it.each([
    ["a line before the text", -3, 10],
    ["a line past the end", 50, 240],
  ])("clamps %s", (_name, line, offset) => {
    expect(offsetOfLine(PAGE, line)).toBe(offset);
  });

  it.each([
    ["an offset above the content", -20, 0],
    ["an offset below the content", 900, 8],
    ["an offset in the top padding", 5, 0],
  ])("clamps %s", (_name, offset, line) => {
    expect(lineAtOffset(PAGE, offset)).toBeCloseTo(line, 6);
  });

  it("passes over a block that shows nothing (hidden front matter) as a gap", () => {
    const hidden = layout([[0, 3], [4, 5], [6, 7]], [null, [0, 40], [60, 80]], 7, 100);
    // [line, offset]
    const cases: Array<[number, number]> = [[0, 0], [2, 0], [4, 0], [4.5, 20], [5.5, 50], [7, 80]];
    for (const [line, offset] of cases) expect(offsetOfLine(hidden, line), `line ${line}`).toBeCloseTo(offset, 6);
    expect(lineAtOffset(hidden, 20)).toBeCloseTo(4.5, 6);
    expect(lineAtOffset(hidden, 70)).toBeCloseTo(6.5, 6);
  });

  it("goes back and forth without drifting, whatever the line", () => {
    for (let line = 0; line <= 8; line += 0.25) {
      expect(lineAtOffset(PAGE, offsetOfLine(PAGE, line)), `line ${line}`).toBeCloseTo(line, 6);
    }
  });

  it("serves an empty document", () => {
    const empty = layout([], [], 1, 0);
    expect(offsetOfLine(empty, 0)).toBe(0);
    expect(lineAtOffset(empty, 0)).toBe(0);
  });
});
