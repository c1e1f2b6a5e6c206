// Benchmark page: our editor pane (with its store round trip) and a bare
// CodeMirror editor with the default basic setup, measured the same way.
import { createRoot, type Root } from "react-dom/client";
import { useState } from "react";
import { flushSync } from "react-dom";
import { basicSetup } from "codemirror";
import { EditorView } from "@codemirror/view";
import { EditorPane, FormatToolbar, MarkdownEditor, type EditorHandle } from "../../ui/editor";
import { markdown } from "@codemirror/lang-markdown";
import { languages } from "@codemirror/language-data";
import "../../ui/settings/app.css";

type Kind = "ours" | "bare" | "bareMd" | "editor";

const CHUNK = [
  "## Sección de prueba",
  "",
  "Un párrafo con **negrita**, *cursiva*, `código` y un [enlace](https://example.com) que ocupa una línea larga de texto corrido para que el editor tenga trabajo de verdad.",
  "",
  "- elemento de lista",
  "- [ ] tarea pendiente",
  "- [x] tarea hecha",
  "",
  "```js",
  "function suma(a, b) {",
  "  return a + b;",
  "}",
  "```",
  "",
  "| Columna 1 | Columna 2 |",
  "| --- | --- |",
  "| a | b |",
  "",
  "> Una cita con texto.",
  "",
].join("\n");

export function makeDocument(bytes: number): string {
  const parts: string[] = [];
  let size = 0;
  while (size < bytes) {
    parts.push(CHUNK);
    size += new TextEncoder().encode(CHUNK).length;
  }
  return parts.join("");
}

const host = document.getElementById("host")!;
const tools = document.getElementById("tools")!;
let root: Root | null = null;
let toolsRoot: Root | null = null;
let bare: EditorView | null = null;
let handle: EditorHandle | null = null;
const samples: number[] = [];
let armed = false;

let fontSize = 12;

let savedViewState: { cursor?: number; scrollTop?: number } = {};

function Ours({ initial, size }: { initial: string; size: number }) {
  const [contents, setContents] = useState(initial);
  return (
    <EditorPane
      ref={(h) => {
        handle = h;
      }}
      doc={{ id: "doc-1", contents, viewState: savedViewState }}
      theme={document.documentElement.classList.contains("dark") ? "dark" : "light"}
      editorConfig={{ fontSize: size, tabWidth: 2, lineNumbers: true, wordWrap: false, spellcheck: false }}
      onContents={(_id, text) => setContents(text)}
      onViewState={() => {}}
    />
  );
}

function unmount() {
  root?.unmount();
  root = null;
  toolsRoot?.unmount();
  toolsRoot = null;
  bare?.destroy();
  bare = null;
  handle = null;
  host.replaceChildren();
}

function currentView(): EditorView {
  if (bare) return bare;
  const dom = host.querySelector<HTMLElement>(".cm-editor");
  const view = dom && EditorView.findFromDOM(dom);
  if (!view) throw new Error("no editor");
  return view;
}

function mount(kind: Kind, bytes: number, theme: "dark" | "light" = "dark") {
  unmount();
  document.documentElement.classList.toggle("dark", theme === "dark");
  const text = makeDocument(bytes);
  if (kind === "bare" || kind === "bareMd") {
    const extensions = kind === "bare" ? basicSetup : [basicSetup, markdown({ codeLanguages: languages })];
    bare = new EditorView({ doc: text, extensions, parent: host });
    bare.dom.style.height = "100%";
  } else if (kind === "editor") {
    root = createRoot(host);
    flushSync(() =>
      root!.render(
        <MarkdownEditor
          doc={{ id: "doc-1", contents: text }}
          theme="dark"
          editorConfig={{ fontSize: 12, tabWidth: 2, lineNumbers: true, wordWrap: false, spellcheck: false }}
          onContents={() => {}}
          onViewState={() => {}}
        />,
      ),
    );
  } else {
    root = createRoot(host);
    flushSync(() => root!.render(<Ours initial={text} size={fontSize} />));
    toolsRoot = createRoot(tools);
    flushSync(() => toolsRoot!.render(<FormatToolbar onFormat={(k) => handle?.applyFormat(k)} />));
  }
  const view = currentView();
  // Type into the middle of a line in the middle of the document.
  const line = view.state.doc.lineAt(Math.floor(view.state.doc.length / 2));
  const pos = Math.min(line.from + 20, line.to);
  view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
  view.focus();
  samples.length = 0;
  return view.state.doc.length;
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

const api = {
  mount,
  arm(on: boolean) {
    armed = on;
  },
  count: () => samples.length,
  samples: () => samples.slice(),
  length: () => currentView().state.doc.length,
  view: () => currentView(),
  text: () => currentView().state.doc.toString(),
  select(from: number, to: number) {
    const view = currentView();
    view.dispatch({ selection: { anchor: from, head: to } });
  },
  /** Our pane on a document with a saved view state: where do cursor and scroll land? */
  restore(bytes: number, viewState: { cursor?: number; scrollTop?: number }) {
    savedViewState = viewState;
    unmount();
    root = createRoot(host);
    flushSync(() => root!.render(<Ours initial={makeDocument(bytes)} size={12} />));
    savedViewState = {};
  },
  where() {
    const view = currentView();
    return { head: view.state.selection.main.head, scrollTop: Math.round(view.scrollDOM.scrollTop) };
  },
  showcase(theme: "dark" | "light", size = 12) {
    fontSize = size;
    mount("ours", 0, theme);
    fontSize = 12;
    const view = currentView();
    const sample = [
      "# Notas de la semana",
      "",
      "Un párrafo con **negrita**, *cursiva* y `código`.",
      "",
      "- [ ] revisar el borrador",
      "- [x] enviar el informe",
      "",
      "```mermaid",
      "graph TD",
      "  A[Inicio] --> B[Fin]",
      "```",
    ].join("\n");
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: sample }, selection: { anchor: 39, head: 46 } });
    view.focus();
  },
  style(selector: string, prop: string) {
    const el = host.querySelector(selector);
    return el ? getComputedStyle(el).getPropertyValue(prop) : null;
  },
  fontRule() {
    const get = (sel: string, prop: string) => api.style(sel, prop);
    return [
      get(".cm-editor", "font-size"),
      get(".cm-content", "font-size"),
      get(".cm-scroller", "line-height"),
      get(".cm-gutters", "font-size"),
      get(".cm-gutters", "line-height"),
    ].join(" ");
  },
};

(window as unknown as { bench: typeof api }).bench = api;
