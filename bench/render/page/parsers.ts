// markdown-it's full render of one text, timed four ways in whatever engine
// runs it: markdown-it as it comes (linkify on), the same with linkify off,
// the program's own parser, and the program's parser with the rules of its
// extensions (front matter, footnotes, math, alerts) switched off, which is
// what the extensions cost a text that holds none of them. The page runs it in WebKit and node.ts in
// Node, so that the two engines can be compared on the same texts.
import MarkdownIt from "markdown-it";
import { createMarkdownParser, type FenceRecord } from "../../../ui/render/markdown";
import { generateDocument } from "./generate";

export interface ParserTimes {
  bytes: number;
  noLinks: boolean;
  /** Medians in milliseconds. */
  stock: number;
  noLinkify: number;
  program: number;
  core: number;
}

// The parsing rules the extensions add; their renderer rules never run on a
// text without their constructs.
function withoutExtensions(md: MarkdownIt): MarkdownIt {
  md.block.ruler.disable(["front_matter", "footnote_def", "math_block"]);
  md.inline.ruler.disable(["math_inline", "math_inline_block", "footnote_ref"]);
  md.core.ruler.disable(["footnote_tail", "plumeta_alerts"]);
  return md;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

// The generated prose holds two links in every paragraph, one with a schema
// and one without; the last size is the same text with no links at all.
export const PARSER_SIZES: Array<[number, number, number, boolean?]> = [
  [20 * 1024, 2, 30],
  [200 * 1024, 4, 10],
  [1024 * 1024, 6, 5],
  [200 * 1024, 4, 10, true],
];

const LINKS = /\[la guía\]\(https:\/\/example\.com\/guia\) o www\.example\.org/g;

/** The extensions' cost alone: the program's parser against itself without them, CPU time where the engine tells it. */
export interface ExtensionCost {
  bytes: number;
  noLinks: boolean;
  renders: number;
  /** Medians in milliseconds. */
  program: number;
  core: number;
}

/**
 * Renders the text with and without the extensions by turns, `iterations`
 * times each, timed by `clock` (CPU time in Node: the machine's load then
 * weighs little on the ratio).
 */
export function measureExtensionCost(
  [bytes, diagrams, , noLinks = false]: [number, number, number, boolean?],
  iterations: number,
  clock: () => number = () => performance.now(),
): ExtensionCost {
  const generated = generateDocument(bytes, diagrams);
  const base = noLinks ? generated.replace(LINKS, "la guía") : generated;
  const fences: FenceRecord[] = [];
  const program = createMarkdownParser(fences);
  const core = withoutExtensions(createMarkdownParser(fences));
  const times = { program: [] as number[], core: [] as number[] };
  for (let i = -2; i < iterations; i++) {
    for (const [name, md] of [["program", program], ["core", core]] as const) {
      fences.length = 0;
      const text = `${base}\n\nEdición ${name} ${i}.\n`;
      const t0 = clock();
      md.render(text);
      if (i >= 0) times[name].push(clock() - t0);
    }
  }
  return { bytes: base.length, noLinks, renders: iterations, program: median(times.program), core: median(times.core) };
}

export function extensionCostTable(engine: string, rows: readonly ExtensionCost[]): string {
  const lines = [
    `the extensions' cost on texts without their constructs, in ${engine}: static render with them against without, medians (ms):`,
    `${"size".padStart(9)} ${"renders".padStart(8)} ${"with".padStart(9)} ${"without".padStart(9)} ${"ratio".padStart(6)}`,
  ];
  for (const r of rows) {
    lines.push(
      `${(r.bytes / 1024).toFixed(0).padStart(7)}KB ${String(r.renders).padStart(8)} ${r.program.toFixed(2).padStart(9)} ` +
        `${r.core.toFixed(2).padStart(9)} ${(r.program / r.core).toFixed(3).padStart(5)}x${r.noLinks ? "  (no links)" : ""}`,
    );
  }
  return lines.join("\n");
}

export function measureParsers(bytes: number, diagrams: number, iterations: number, noLinks = false): ParserTimes {
  const generated = generateDocument(bytes, diagrams);
  const base = noLinks ? generated.replace(LINKS, "la guía") : generated;
  const fences: FenceRecord[] = [];
  const program = createMarkdownParser(fences);
  const core = withoutExtensions(createMarkdownParser(fences));
  const parsers: Array<["stock" | "noLinkify" | "program" | "core", (text: string) => unknown]> = [
    ["stock", (text) => new MarkdownIt({ linkify: true }).render(text)],
    ["noLinkify", (text) => new MarkdownIt({ linkify: false }).render(text)],
    [
      "program",
      (text) => {
        fences.length = 0;
        return program.render(text);
      },
    ],
    [
      "core",
      (text) => {
        fences.length = 0;
        return core.render(text);
      },
    ],
  ];
  const times = { stock: [] as number[], noLinkify: [] as number[], program: [] as number[], core: [] as number[] };
  // Warm-up, then the three alternate so that the machine's load weighs the
  // same on each.
  for (const [, render] of parsers) for (let i = 0; i < 2; i++) render(`${base}\n\nCalentar ${i}.\n`);
  for (let i = 0; i < iterations; i++) {
    for (const [name, render] of parsers) {
      const text = `${base}\n\nEdición ${name} ${i}.\n`;
      const t0 = performance.now();
      render(text);
      times[name].push(performance.now() - t0);
    }
  }
  return { bytes: base.length, noLinks, stock: median(times.stock), noLinkify: median(times.noLinkify), program: median(times.program), core: median(times.core) };
}

export function parserTable(engine: string, rows: readonly ParserTimes[]): string {
  const lines = [
    `markdown-it full render in ${engine}, medians (ms), and as a multiple of markdown-it with linkify on:`,
    `${"size".padStart(9)} ${"linkify on".padStart(11)} ${"linkify off".padStart(12)} ${"program".padStart(9)} ${"ratio".padStart(6)}` +
      ` ${"no ext.".padStart(9)} ${"program / no ext.".padStart(18)}`,
  ];
  for (const r of rows) {
    lines.push(
      `${(r.bytes / 1024).toFixed(0).padStart(7)}KB ${r.stock.toFixed(2).padStart(11)} ${r.noLinkify.toFixed(2).padStart(12)} ` +
        `${r.program.toFixed(2).padStart(9)} ${(r.program / r.stock).toFixed(2).padStart(5)}x` +
        ` ${r.core.toFixed(2).padStart(9)} ${(r.program / r.core).toFixed(2).padStart(17)}x${r.noLinks ? "  (no links)" : ""}`,
    );
  }
  return lines.join("\n");
}
