// Benchmark page: one static preview update (render plus insertion) against
// markdown-it's own render of the same text in the same engine, and the time
// until the highlighted rendering is shown. Also shows a sample document for
// screenshots (?sample=dark|light).
import { createElement } from "react";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import MarkdownIt from "markdown-it";
import { MarkdownPreview, type ResolvedTheme } from "../../../ui/render/index";
import { generateDocument } from "./generate";
import { formulaTimes } from "./formulas";
import { extensionCostTable, measureExtensionCost, measureParsers, PARSER_SIZES, parserTable } from "./parsers";
import "./tokens.css";

declare global {
  interface Window {
    __bench?: { done: boolean; result?: unknown; error?: string };
  }
}

const stage = document.getElementById("stage")!;
const params = new URLSearchParams(location.search);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function mount(): Root {
  stage.replaceChildren();
  return createRoot(stage);
}

function update(root: Root, markdown: string, theme: ResolvedTheme): void {
  flushSync(() => root.render(createElement(MarkdownPreview, { markdown, theme })));
}

/** Resolves when the article shows highlighted code for the current text. */
function whenHighlighted(article: HTMLElement, marker: string, theme: ResolvedTheme): Promise<void> {
  const name = theme === "dark" ? "catppuccin-mocha" : "catppuccin-latte";
  const ready = () =>
    article.querySelector(`pre.shiki.${name}`) !== null && (article.textContent ?? "").includes(marker);
  return new Promise((resolve) => {
    if (ready()) return resolve();
    const observer = new MutationObserver(() => {
      if (ready()) {
        observer.disconnect();
        resolve();
      }
    });
    observer.observe(article, { childList: true });
  });
}

async function measure(bytes: number, diagrams: number, iterations: number) {
  const base = generateDocument(bytes, diagrams);
  const variant = (i: number) => `${base}\n\nEdición ${i}.\n`;
  const fences = (base.match(/^```[a-z]/gm) ?? []).length;

  // Bare render and preview update alternate, so that the load of the
  // machine weighs the same on both sides of the ratio.
  const md = new MarkdownIt({ linkify: true });
  const root = mount();
  for (let i = 0; i < 3; i++) {
    md.render(variant(-1 - i));
    update(root, variant(-100 - i), "dark");
  }
  const bare: number[] = [];
  const staticUpdate: number[] = [];
  const withLayout: number[] = [];
  for (let i = 0; i < iterations; i++) {
    const plainText = variant(i);
    const b0 = performance.now();
    md.render(plainText);
    bare.push(performance.now() - b0);
    await nextTask();

    const text = variant(1000 + i);
    const t0 = performance.now();
    update(root, text, "dark");
    const t1 = performance.now();
    void stage.offsetHeight;
    const t2 = performance.now();
    staticUpdate.push(t1 - t0);
    withLayout.push(t2 - t0);
    await nextTask();
  }
  root.unmount();
  return { bytes: base.length, fences, diagrams, bare: median(bare), staticUpdate: median(staticUpdate), withLayout: median(withLayout) };
}

async function highlightTimes(bytes: number, diagrams: number) {
  const base = generateDocument(bytes, diagrams);
  const root = mount();
  const timeTo = async (marker: string, theme: ResolvedTheme) => {
    const text = `${base}\n\n${marker}\n`;
    const t0 = performance.now();
    update(root, text, theme);
    await whenHighlighted(stage.querySelector("article")!, marker, theme);
    return performance.now() - t0;
  };
  const first = await timeTo("Marca primera", "dark");
  const edit = await timeTo("Marca edición", "dark");
  const theme = await timeTo("Marca tema", "light");
  root.unmount();
  return { first, edit, themeSwitch: theme };
}

async function runBench() {
  // The extensions' cost alone, by turns over more renders than above.
  const parsers = () =>
    parserTable("WebKit", PARSER_SIZES.map((size) => measureParsers(...size))) +
    "\n" +
    extensionCostTable("WebKit", PARSER_SIZES.map((size, i) => measureExtensionCost(size, [100, 30, 8, 30][i]!)));
  if (params.has("parsers")) return { userAgent: navigator.userAgent, updates: [], highlight: [], parsers: parsers() };
  if (params.has("math")) return { userAgent: navigator.userAgent, updates: [], highlight: [], parsers: "", math: await formulaTimes(stage, 7) };
  const sizes: Array<[number, number, number]> = [
    [20 * 1024, 2, 30],
    [200 * 1024, 4, 12],
    [1024 * 1024, 6, 6],
  ];
  // Highlighting first (cold engine and grammars), then the static updates.
  const highlight = [];
  for (const [bytes, diagrams] of sizes) highlight.push({ bytes, ...(await highlightTimes(bytes, diagrams)) });
  const updates = [];
  for (const [bytes, diagrams, iterations] of sizes) updates.push(await measure(bytes, diagrams, iterations));
  return { userAgent: navigator.userAgent, updates, highlight, parsers: parsers(), math: await formulaTimes(stage, 5) };
}

const SAMPLE = [
  "# Informe de Plumeta",
  "",
  "Un documento de **muestra** con *énfasis*, `código en línea`, ~~texto tachado~~ y un enlace a www.example.com.",
  "",
  "## Tareas",
  "",
  "- [x] Renderizar Markdown",
  "- [ ] Revisar los temas",
  "- Lista normal con un [enlace](https://example.com)",
  "",
  "> Una cita para comprobar el fondo y el borde de color.",
  "",
  "| Lenguaje | Bloques | Estado |",
  "|:--|--:|---|",
  "| TypeScript | 12 | listo |",
  "| Python | 4 | pendiente |",
  "| Rust | 7 | listo |",
  "",
  "```ts",
  "export function total(items: number[]): number {",
  "  // Suma sólo los positivos",
  "  return items.filter((x) => x > 0).reduce((a, b) => a + b, 0);",
  "}",
  "```",
  "",
  "```mermaid",
  "graph LR",
  "  A[Editar] --> B{¿Guardar?}",
  "  B -->|sí| C[Disco]",
  "  B -->|no| A",
  "```",
  "",
  "```mermaid",
  "esto no es un diagrama válido",
  "```",
  "",
  "### Sin lenguaje",
  "",
  "    texto plano indentado",
  "",
  "---",
  "",
  "Fin del documento.",
].join("\n");

const sample = params.get("sample");
if (sample === "dark" || sample === "light") {
  document.documentElement.classList.toggle("dark", sample === "dark");
  createRoot(stage).render(createElement(MarkdownPreview, { markdown: SAMPLE, theme: sample, fontSize: 13 }));
} else if (params.has("run")) {
  window.__bench = { done: false };
  runBench().then(
    (result) => (window.__bench = { done: true, result }),
    (error: unknown) => (window.__bench = { done: true, error: String(error) }),
  );
}
