// The preview's incremental update for one typed character, in Node, against
// markdown-it's own full render of the same text.
import MarkdownIt from "markdown-it";
import { IncrementalRenderer } from "../../ui/render/incremental";
import { generateDocument } from "./page/generate";

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
}

const sizes = (process.env.SIZES_KB ?? "200,1024").split(",").map((kb) => Number(kb) * 1024);
const presses = Number(process.env.PRESSES ?? 40);
// For a profile of the update alone.
const updateOnly = process.env.UPDATE_ONLY === "1";
for (const bytes of sizes) {
  const text = generateDocument(bytes, Math.max(2, Math.round(bytes / 150_000)));
  const md = new MarkdownIt({ linkify: true });
  const renderer = new IncrementalRenderer();
  renderer.update(text);
  const at = text.indexOf("Plumeta muestra", Math.floor(text.length / 2)) + 40;
  let current = text;
  const bare: number[] = [];
  const update: number[] = [];
  let full = 0;
  for (let i = 0; i < presses; i++) {
    current = current.slice(0, at + i) + "x" + current.slice(at + i);
    if (!updateOnly || i === 0) {
      const b0 = performance.now();
      md.render(current);
      bare.push(performance.now() - b0);
    }
    // The editor hands over a flat string; building it is not the update's cost.
    current.charCodeAt(current.length >> 1);
    const t0 = performance.now();
    const r = renderer.update(current);
    update.push(performance.now() - t0);
    if (r.full) full++;
  }
  const b = median(bare);
  const u = median(update);
  console.log(`${bytes / 1024} KB: markdown-it ${b.toFixed(2)} ms, update ${u.toFixed(3)} ms, ratio ${(u / b).toFixed(4)}, full ${full}`);
}
