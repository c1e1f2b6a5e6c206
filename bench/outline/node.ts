// Outline cost per keystroke in a 1 MB document: the preview's own work for a
// keystroke (the incremental render and the list of blocks to show) with and
// without the outline's work after it (its index brought up to date from the
// blocks the keystroke changed, and the current heading), timed in turns in
// one run. Only script time is counted:
// the keystroke's editor, DOM and layout work, which the outline does not
// add to, would lower the ratio further.
import { generateDocument } from "../render/page/generate";
import { IncrementalRenderer } from "../../ui/render/incremental";
import { documentHeadings, OutlineIndex } from "../../ui/outline/headings";

const SIZE = 1024 * 1024;
const PRESSES = Number(process.env.PRESSES ?? 200);
const ROUNDS = 5;

const base = generateDocument(SIZE, 0);
// Places in the middle of paragraphs, spread over the text.
const places: number[] = [];
for (let at = base.indexOf("\n\n", 1000); places.length < PRESSES && at !== -1; at = base.indexOf("\n\n", at + SIZE / PRESSES)) {
  const line = base.indexOf(" ", at + 3);
  if (line !== -1) places.push(line);
}

function typeRound(withOutline: boolean): number[] {
  const renderer = new IncrementalRenderer();
  let text = base;
  renderer.update(text);
  const index = new OutlineIndex();
  if (withOutline) index.update(renderer.update(text));
  const times: number[] = [];
  let sink = 0;
  for (const [n, at] of places.entries()) {
    text = text.slice(0, at) + "x" + text.slice(at);
    const start = performance.now();
    const rendering = renderer.update(text);
    // What the preview builds per keystroke before touching the page.
    sink += rendering.blocks.map((block) => block.html).length;
    if (withOutline) {
      index.update(rendering);
      sink += index.headingAt(n * 10) + index.tree.length;
    }
    times.push(performance.now() - start);
  }
  if (sink < 0) console.log(sink);
  return times;
}

const median = (values: number[]) => values.slice().sort((a, b) => a - b)[values.length >> 1]!;
const rendering = new IncrementalRenderer().update(base);
const without: number[] = [];
const withOutline: number[] = [];
for (let round = 0; round < ROUNDS; round++) {
  without.push(median(typeRound(false)));
  withOutline.push(median(typeRound(true)));
}
const a = median(without);
const b = median(withOutline);
console.log(
  `1 MB document, ${rendering.blocks.length} blocks, ${documentHeadings(rendering).length} headings, ${places.length} keystrokes x ${ROUNDS} rounds`,
);
console.log(`keystroke without the outline: ${a.toFixed(3)} ms (median)`);
console.log(`keystroke with the outline:    ${b.toFixed(3)} ms (median)`);
console.log(`ratio: ${(b / a).toFixed(3)}x (target at most 1.1x)`);
