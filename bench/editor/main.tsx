// Benchmark page: our editor pane (with its store round trip) and a bare
// CodeMirror editor with the default basic setup, measured the same way.
import { createRoot, type Root } from "react-dom/client";
import { useState } from "react";
import { flushSync } from "react-dom";
import { basicSetup } from "codemirror";
import { EditorView } from "@codemirror/view";
import type { Transaction } from "@codemirror/state";
import {
  Language,
  LanguageSupport,
  defaultHighlightStyle,
  syntaxHighlighting,
  syntaxParserRunning,
} from "@codemirror/language";
import { Parser, type Input, type PartialParse, type TreeFragment } from "@lezer/common";
import { baseExtensions, configurableExtensions } from "../../ui/editor/editorSetup";
import { SectionedParser } from "../../ui/editor/markdownSections";
import { EditorPane, FormatToolbar, MarkdownEditor, type EditorHandle } from "../../ui/editor";
import { markdown } from "@codemirror/lang-markdown";
import { languages } from "@codemirror/language-data";
import "../../ui/settings/app.css";

type Kind = "ours" | "bare" | "bareMd" | "editor" | "setupText" | "setupPlain" | "setupSectioned";

// Where the time of each keystroke goes, in the editor's own setup with the
// Markdown parser timed: the transaction's new state (the synchronous parse
// included), the view's update, and the parse work done later in the background.
const split = { state: [] as number[], syncParse: [] as number[], view: [] as number[], background: [] as number[] };
let parseClock = 0;
let inDispatch = false;
let backgroundSlices: number[] = [];

class TimedParser extends Parser {
  constructor(private readonly inner: Parser) {
    super();
  }
  createParse(input: Input, fragments: readonly TreeFragment[], ranges: readonly { from: number; to: number }[]): PartialParse {
    const parse = this.inner.startParse(input, fragments, ranges);
    return {
      get parsedPos() {
        return parse.parsedPos;
      },
      get stoppedAt() {
        return parse.stoppedAt;
      },
      stopAt: (pos: number) => parse.stopAt(pos),
      advance() {
        const t0 = performance.now();
        try {
          return parse.advance();
        } finally {
          const spent = performance.now() - t0;
          parseClock += spent;
          if (!inDispatch) background(spent);
        }
      },
    };
  }
}

// Background parse work is done in timer callbacks: each callback's share is one slice.
let slice: number | null = null;
function background(spent: number) {
  if (slice === null) {
    slice = 0;
    setTimeout(() => {
      if (armed) backgroundSlices.push(slice!);
      slice = null;
    }, 0);
  }
  slice += spent;
}

function timedMarkdown(sectioned: boolean) {
  const support = markdown({ codeLanguages: languages });
  const inner = sectioned ? new SectionedParser(support.language.parser) : support.language.parser;
  return new LanguageSupport(
    new Language(support.language.data, new TimedParser(inner), [], "markdown"),
    support.support,
  );
}

function timedDispatch(trs: readonly Transaction[], view: EditorView) {
  const typed = trs.some((tr) => tr.docChanged);
  inDispatch = true;
  const p0 = parseClock;
  const t0 = performance.now();
  for (const tr of trs) void tr.state;
  const t1 = performance.now();
  view.update(trs);
  const t2 = performance.now();
  inDispatch = false;
  if (typed && armed) {
    split.state.push(t1 - t0);
    split.syncParse.push(parseClock - p0);
    split.view.push(t2 - t1);
  }
}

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
  if (kind === "setupText" || kind === "setupPlain" || kind === "setupSectioned") {
    const config = { fontSize: 12, tabWidth: 2, lineNumbers: true, wordWrap: false, spellcheck: false };
    // The setup as it was (one parse, CodeMirror's highlighting), as it is,
    // or with no language at all (plain text).
    const sectioned = kind === "setupSectioned";
    const parts =
      kind === "setupText"
        ? { language: [], highlighting: [] }
        : {
            language: timedMarkdown(sectioned),
            highlighting: sectioned ? undefined : syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
          };
    const extensions = [
      baseExtensions(parts),
      configurableExtensions("dark", config),
    ];
    bare = new EditorView({ doc: text, extensions, parent: host, dispatchTransactions: timedDispatch });
    bare.dom.style.height = "100%";
  } else if (kind === "bare" || kind === "bareMd") {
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

function resetSplit() {
  for (const list of Object.values(split)) list.length = 0;
  backgroundSlices = [];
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
    if (on) resetSplit();
    armed = on;
  },
  /** Whether the background parse has nothing left to do for now. */
  parseIdle: () => !syntaxParserRunning(currentView()),
  /** Per keystroke: state, synchronous parse, view update; and the background parse slices. */
  split: () => ({ ...split, backgroundSlices }),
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
