// Benchmark page: the standalone export document against the highlighted
// rendering of the same text, in the same page, once the grammars are loaded.
import { renderHighlightedHtml } from "../../../ui/render/index";
import { buildStandaloneHtml, standaloneDocument } from "../../../ui/export/documents";
import { generateDocument } from "../../render/page/generate";

declare global {
  interface Window {
    __bench?: { done: boolean; result?: unknown; error?: string };
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function measure(bytes: number, iterations: number) {
  const text = generateDocument(bytes, 3);
  const options = { theme: "dark" as const, title: "Banco de pruebas.md", pageSize: "A4" };
  // Load the engine and every grammar of the text first, twice so that no
  // first-use compilation is left.
  for (let i = 0; i < 2; i++) {
    await renderHighlightedHtml(text, { theme: "dark" });
    await buildStandaloneHtml(text, options);
  }
  const render: number[] = [];
  const exported: number[] = [];
  const timeRender = async () => {
    const r0 = performance.now();
    await renderHighlightedHtml(text, { theme: "dark" });
    render.push(performance.now() - r0);
    await nextTask();
  };
  const timeExport = async () => {
    const e0 = performance.now();
    await buildStandaloneHtml(text, options);
    exported.push(performance.now() - e0);
    await nextTask();
  };
  // Alternate, and swap which goes first every round, so that the load of
  // the machine and the collection of the other's garbage weigh the same on
  // both sides.
  for (let i = 0; i < iterations; i++) {
    if (i % 2 === 0) {
      await timeRender();
      await timeExport();
    } else {
      await timeExport();
      await timeRender();
    }
  }
  // What the export adds to the rendering: the page around the body.
  const body = await renderHighlightedHtml(text, { theme: "dark" });
  const assembly: number[] = [];
  for (let i = 0; i < iterations; i++) {
    const a0 = performance.now();
    standaloneDocument(body, options);
    assembly.push(performance.now() - a0);
  }
  return { bytes: text.length, render: median(render), exported: median(exported), assembly: median(assembly) };
}

async function runBench() {
  const sizes: Array<[number, number]> = [
    [20 * 1024, 30],
    [200 * 1024, 12],
    [1024 * 1024, 8],
  ];
  const rows = [];
  for (const [bytes, iterations] of sizes) rows.push(await measure(bytes, iterations));
  return { userAgent: navigator.userAgent, rows };
}

window.__bench = { done: false };
runBench().then(
  (result) => (window.__bench = { done: true, result }),
  (error: unknown) => (window.__bench = { done: true, error: String(error) }),
);
