// Benchmark page: the application's document view in the mode "split"
// (source editor beside the live preview, each in its own scrolling pane)
// against the mode "editor" (no preview on the page), both fed by the same
// state round trip as in the application. Documents mix prose, lists,
// tables, code blocks and diagrams.
import { createRoot, type Root } from "react-dom/client";
import { useState } from "react";
import { flushSync } from "react-dom";
import MarkdownIt from "markdown-it";
import { EditorView } from "@codemirror/view";
import DocumentView from "../../ui/editing/DocumentView";
import { MarkdownPreview, renderStaticHtml } from "../../ui/render";
import { IncrementalRenderer } from "../../ui/render/incremental";
import { generateDocument } from "../render/page/generate";
import "../../ui/settings/app.css";
import "../../ui/editing/editingArea.css";

type Kind = "split" | "editor";

const host = document.getElementById("host")!;
let root: Root | null = null;
let latest = "";
let mounted: Kind = "editor";
const samples: number[] = [];
let armed = false;

const EDITOR_CONFIG = { fontSize: 13, tabWidth: 2, lineNumbers: true, wordWrap: false, spellcheck: false };
const ignore = () => {};

function Layout({ kind, initial }: { kind: Kind; initial: string }) {
  const [contents, setContents] = useState(initial);
  latest = contents;
  return (
    <section className="editor-group">
      <div className="editor-group__body">
        <DocumentView
          doc={{ id: "doc-1", contents, viewState: {} }}
          theme="dark"
          mode={kind}
          onModeChange={ignore}
          onContents={(_id, text) => setContents(text)}
          onViewState={ignore}
          preview={<MarkdownPreview markdown={contents} theme="dark" fontSize={13} />}
          editorConfig={EDITOR_CONFIG}
          splitLayout={undefined}
          onSplitLayoutChange={ignore}
          zoom={100}
        />
      </div>
    </section>
  );
}

function view(): EditorView {
  const dom = host.querySelector<HTMLElement>(".cm-editor");
  const found = dom && EditorView.findFromDOM(dom);
  if (!found) throw new Error("no editor");
  return found;
}

function mount(kind: Kind, bytes: number): void {
  root?.unmount();
  host.replaceChildren();
  const text = generateDocument(bytes, Math.max(2, Math.round(bytes / 150_000)));
  root = createRoot(host);
  mounted = kind;
  flushSync(() => root!.render(<Layout kind={kind} initial={text} />));
}

/**
 * Once the view is complete (the preview comes a few frames after the
 * editor): the cursor at the end of a paragraph in the middle of the
 * document, and that paragraph in sight in the preview, where the user reads.
 */
function place(): number {
  const v = view();
  const middle = v.state.doc.lineAt(Math.floor(v.state.doc.length / 2)).number;
  let line = v.state.doc.line(middle);
  for (let n = middle; n <= v.state.doc.lines; n++) {
    line = v.state.doc.line(n);
    if (line.text.startsWith("Plumeta muestra")) break;
  }
  v.dispatch({ selection: { anchor: line.to - 1 }, scrollIntoView: true });
  v.focus();
  // The paragraph's line ends in its own number, as in "(176)".
  const tail = line.text.slice(line.text.lastIndexOf("("));
  const paragraph = Array.from(host.querySelectorAll("article p")).find((p) => p.textContent?.endsWith(tail));
  paragraph?.scrollIntoView({ block: "center" });
  samples.length = 0;
  return v.state.doc.length;
}

// A key press starts the clock; the first frame after it, once painted, stops it.
window.addEventListener(
  "keydown",
  () => {
    if (!armed) return;
    const t0 = performance.now();
    requestAnimationFrame(() => {
      setTimeout(() => samples.push(performance.now() - t0), 0);
    });
  },
  true,
);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
}

/** A preview of `markdown` alone on the page, in place of whatever was mounted. */
function mountPreview(markdown: string): void {
  root?.unmount();
  host.replaceChildren();
  const stage = document.createElement("div");
  host.append(stage);
  root = createRoot(stage);
  flushSync(() => root!.render(<MarkdownPreview markdown={markdown} theme="dark" />));
}

/** The preview's static update alone against markdown-it's own render, for one typed character each. */
function staticUpdate(bytes: number, presses: number) {
  const text = generateDocument(bytes, Math.max(2, Math.round(bytes / 150_000)));
  const md = new MarkdownIt({ linkify: true });
  mountPreview(text);
  const bare: number[] = [];
  const update: number[] = [];
  for (const typed of typedTexts(text, presses)) {
    const b0 = performance.now();
    md.render(typed);
    bare.push(performance.now() - b0);
    const t0 = performance.now();
    flushSync(() => root!.render(<MarkdownPreview markdown={typed} theme="dark" />));
    update.push(performance.now() - t0);
  }
  return { bare: median(bare), update: median(update) };
}

/** `presses` texts, each with one more character typed into the same paragraph of `text`. */
function typedTexts(text: string, presses: number): string[] {
  const at = text.indexOf("Plumeta muestra", Math.floor(text.length / 2)) + 40;
  const texts: string[] = [];
  let current = text;
  for (let i = 0; i < presses; i++) {
    current = current.slice(0, at + i) + "x" + current.slice(at + i);
    // Reading the text through builds it in one piece, as the editor hands it over.
    current.indexOf("\u0001");
    texts.push(current);
  }
  return texts;
}

/**
 * The renderer's incremental update alone for typed characters as in
 * `staticUpdate`, in ms per character: timed over the whole run, as this
 * engine's clock counts whole milliseconds.
 */
function rendererUpdate(bytes: number, presses: number): number {
  const text = generateDocument(bytes, Math.max(2, Math.round(bytes / 150_000)));
  const renderer = new IncrementalRenderer();
  renderer.update(text);
  const texts = typedTexts(text, presses);
  const t0 = performance.now();
  for (const typed of texts) renderer.update(typed);
  return (performance.now() - t0) / presses;
}

/**
 * The preview's whole update for typed characters as in `staticUpdate`, in
 * ms per character, once its code is highlighted and its diagrams drawn, as
 * when the user types in the application.
 */
async function settledUpdate(bytes: number, presses: number): Promise<number> {
  const text = generateDocument(bytes, Math.max(2, Math.round(bytes / 150_000)));
  mountPreview(text);
  const started = performance.now();
  while (!api.settled() && performance.now() - started < 120_000) await new Promise((r) => setTimeout(r, 50));
  const texts = typedTexts(text, presses);
  const t0 = performance.now();
  for (const typed of texts) flushSync(() => root!.render(<MarkdownPreview markdown={typed} theme="dark" />));
  return (performance.now() - t0) / presses;
}

/** markdown-it alone on a benchmark document: render, render without linkify, parse only. */
function probe(bytes: number, rounds: number) {
  const text = generateDocument(bytes, Math.max(2, Math.round(bytes / 150_000)));
  const time = (md: MarkdownIt, parseOnly: boolean) => {
    const samples: number[] = [];
    for (let i = 0; i < rounds; i++) {
      const t0 = performance.now();
      if (parseOnly) md.parse(text, {});
      else md.render(text);
      samples.push(performance.now() - t0);
    }
    return median(samples);
  };
  const linkify = new MarkdownIt({ linkify: true });
  const plain = new MarkdownIt({ linkify: false });
  time(linkify, false);
  time(plain, false);
  return { render: time(linkify, false), noLinkify: time(plain, false), parse: time(linkify, true) };
}

const api = {
  mount,
  place,
  probe,
  staticUpdate,
  rendererUpdate,
  settledUpdate,
  arm(on: boolean) {
    armed = on;
  },
  count: () => samples.length,
  samples: () => samples.slice(),
  length: () => view().state.doc.length,
  /** Whether highlighting and diagrams have finished (always true without a preview). */
  settled() {
    const article = host.querySelector("article");
    if (!article) return mounted === "editor" && host.querySelector(".cm-editor") !== null;
    const code = article.querySelectorAll("figure.plumeta-code").length;
    const lit = article.querySelectorAll("figure.plumeta-code pre.shiki").length;
    const figures = Array.from(article.querySelectorAll("[data-plumeta-diagram]"));
    return lit === code && figures.every((f) => ["ready", "error"].includes(f.getAttribute("data-plumeta-diagram-state") ?? ""));
  },
  /** Whether the preview shows exactly the static rendering of the editor's text. */
  previewMatches() {
    const article = host.querySelector("article");
    if (!article) return null;
    const box = document.createElement("div");
    box.innerHTML = renderStaticHtml(latest);
    const plain = (el: Element) => {
      // Highlighted code and drawn diagrams differ from the static form by design.
      el.querySelectorAll("figure").forEach((f) => {
        f.replaceChildren();
        for (const name of ["token", "theme", "state"]) f.removeAttribute(`data-plumeta-diagram-${name}`);
      });
      return el.innerHTML;
    };
    const copy = article.cloneNode(true) as Element;
    // A long document's blocks stand in runs of their own.
    for (const run of copy.querySelectorAll(":scope > .plumeta-blocks")) run.replaceWith(...run.childNodes);
    const shown = plain(copy);
    const expected = plain(box);
    if (shown === expected) return true;
    let at = 0;
    while (shown[at] === expected[at]) at++;
    return `differs at ${at}: shown ${JSON.stringify(shown.slice(at - 80, at + 80))}, expected ${JSON.stringify(expected.slice(at - 80, at + 80))}`;
  },
};

(window as unknown as { bench: typeof api }).bench = api;
