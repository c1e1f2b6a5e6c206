import {
  LanguageDescription,
  defaultHighlightStyle,
  ensureSyntaxTree,
  foldable,
  syntaxHighlighting,
  syntaxTree,
} from "@codemirror/language";
import { javascript } from "@codemirror/lang-javascript";
import { EditorView } from "@codemirror/view";
import { highlightTree, tags } from "@lezer/highlight";
import { insertNewlineContinueMarkup, markdown } from "@codemirror/lang-markdown";
import { languages } from "@codemirror/language-data";
import { EditorState, type Transaction } from "@codemirror/state";
import { TreeFragment, type Parser, type Tree } from "@lezer/common";
import { beforeAll, describe, expect, it } from "vitest";
import { markdownSupport } from "./editorSetup";
import { SECTION_LENGTH, SectionedParser, highlightRange, sectionedHighlighting } from "./markdownSections";
import { installLayoutShims } from "./testing";

// The same language as the editor's, parsing every document in one piece.
const plain: Parser = markdown({ codeLanguages: languages }).language.parser;
const sectioned = markdownSupport().language.parser;

/** Every named node of a tree, with its extent, in document order. */
function nodes(tree: Tree): string {
  const out: string[] = [];
  tree.iterate({ enter: (n) => void out.push(`${n.name}:${n.from}-${n.to}`) });
  return out.join(" ");
}

/** The first place where two node listings differ, for a readable failure. */
function firstDifference(a: string, b: string): string {
  const x = a.split(" ");
  const y = b.split(" ");
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    if (x[i] !== y[i]) return `at node ${i}: ${x.slice(Math.max(0, i - 3), i + 3).join(" ")} | ${y.slice(Math.max(0, i - 3), i + 3).join(" ")}`;
  }
  return "";
}

function expectSameTree(text: string, tree: Tree): void {
  const want = nodes(plain.parse(text));
  const got = nodes(tree);
  expect(firstDifference(got, want)).toBe("");
}

// Blocks of every kind, including those that run over empty lines (fences,
// HTML comments, lists with loose items) and lines that almost start afresh.
const BLOCKS = [
  "# Título\n\nUn párrafo con **negrita**, *cursiva*, `código` y un [enlace](https://example.com).\n\n",
  "- uno\n- dos\n\n- tres, la lista sigue suelta\n\n  párrafo dentro del elemento\n\nFuera de la lista.\n\n",
  "```js\nfunction suma(a, b) {\n\n  return a + b;\n}\n```\n\n",
  "| a | b |\n| --- | --- |\n| 1 | 2 |\n\n",
  "> cita\n> sigue\n\n> otra cita\n\n",
  "<!-- un comentario\n\nque cruza una línea vacía -->\n\n",
  "    código sangrado\n\n    sigue\n\nTexto.\n\n",
  "1. primero\n2. segundo\n\n3. tercero\n\n",
  "Título setext\n=============\n\n",
  "- elemento con código\n  ```\n  dentro\n\n  sigue dentro\n  ```\nperezoso\n\n",
  "* [ ] tarea\n* [x] hecha\n\n***\n\n",
  "<div>\nbloque html\n</div>\n\n",
  "[ref]: https://example.com \"título\"\n\n",
  "Párrafo\ncon líneas\nseguidas.\n\n",
];

/** A document of at least `length` characters from the blocks, in a varied order. */
function makeDocument(length: number, seed: number): string {
  const random = mulberry32(seed);
  let text = "";
  while (text.length < length) text += BLOCKS[Math.floor(random() * BLOCKS.length)];
  return text;
}

function mulberry32(seed: number): () => number {
  let a = seed;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Text typed by the random edits: chosen to open and close blocks. */
const INSERTS = ["x", "\n", "\n\n", "```\n", "```", "- ", "> ", "# ", "<!--", "-->", "    ", "1. ", "|", "\n\nTexto\n\n"];

describe("sectioned Markdown parse", () => {
  it("is used for long documents only", () => {
    expect(sectioned).toBeInstanceOf(SectionedParser);
    const short = makeDocument(SECTION_LENGTH, 1);
    expect(nodes(sectioned.parse(short))).toBe(nodes(plain.parse(short)));
  });

  it.each([
    ["varied blocks", makeDocument(6 * SECTION_LENGTH, 2)],
    ["another order", makeDocument(5 * SECTION_LENGTH, 3)],
    ["a fence left open halfway", (() => {
      const d = makeDocument(6 * SECTION_LENGTH, 4);
      return d.slice(0, 2 * SECTION_LENGTH) + "\n\n```\nabierto\n\n" + d.slice(2 * SECTION_LENGTH);
    })()],
    ["a comment left open halfway", (() => {
      const d = makeDocument(6 * SECTION_LENGTH, 5);
      return d.slice(0, 3 * SECTION_LENGTH) + "\n\n<!--\n\n" + d.slice(3 * SECTION_LENGTH);
    })()],
    ["no empty line at all", "palabra ".repeat(6 * SECTION_LENGTH / 8)],
    ["one long list", "- elemento de la lista\n\n".repeat(3000)],
    ["Windows line ends", makeDocument(5 * SECTION_LENGTH, 6).replace(/\n/g, "\r\n")],
  ])("gives the whole document's tree: %s", (_name, text) => {
    expectSameTree(text, sectioned.parse(text));
  });

  it("gives the whole document's tree after random edits, reusing untouched sections", () => {
    const random = mulberry32(7);
    let text = makeDocument(5 * SECTION_LENGTH, 8);
    let tree = sectioned.parse(text);
    let reused = 0;
    let sections = 0;
    for (let step = 0; step < 40; step++) {
      // Every other edit lands on or next to a place where a section starts.
      const cut = tree.positions[Math.floor(random() * tree.positions.length)]!;
      const near = Math.max(0, Math.min(text.length, cut + Math.floor(random() * 7) - 3));
      const from = step % 2 ? near : Math.floor(random() * text.length);
      const deleting = random() < 0.3;
      const to = deleting ? Math.min(text.length, from + Math.floor(random() * 40)) : from;
      const insert = deleting ? "" : INSERTS[Math.floor(random() * INSERTS.length)]!;
      const next = text.slice(0, from) + insert + text.slice(to);
      const fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [
        { fromA: from, toA: to, fromB: from, toB: from + insert.length },
      ]);
      const before = new Set(tree.children);
      const after = sectioned.parse(next, fragments);
      expectSameTree(next, after);
      sections += after.children.length;
      reused += after.children.filter((c) => before.has(c as Tree)).length;
      text = next;
      tree = after;
    }
    // An edit re-parses the section it touches, seldom more.
    expect(reused / sections).toBeGreaterThan(0.7);
  }, 60_000);

  // Edits where a section starts, after a list that the edit may let run on.
  it.each([
    ["a list marker", 0, 0, "- "],
    ["indentation", 0, 0, "    "],
    ["a block quote marker", 0, 0, "> "],
    ["text on the empty line", -1, -1, "sigue "],
    ["the empty line removed", -1, 0, ""],
    ["a fence opened just before", -1, -1, "```\n"],
  ])("gives the whole document's tree after an edit at a section start: %s", (_name, fromOffset, toOffset, insert) => {
    const text = "- elemento\n\nPárrafo tras la lista.\n\n".repeat(Math.ceil((5 * SECTION_LENGTH) / 36));
    const tree = sectioned.parse(text);
    expect(tree.positions.length).toBeGreaterThan(3);
    const at = tree.positions[2]!;
    const from = at + fromOffset;
    const to = at + toOffset;
    const next = text.slice(0, from) + insert + text.slice(to);
    const fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [
      { fromA: from, toA: to, fromB: from, toB: from + insert.length },
    ]);
    expectSameTree(next, sectioned.parse(next, fragments));
  });

  const withOpenFence = (() => {
    const d = makeDocument(6 * SECTION_LENGTH, 14);
    return d.slice(0, 2 * SECTION_LENGTH) + "\n\n```\nabierto\n\n" + d.slice(2 * SECTION_LENGTH);
  })();
  it.each([
    ["in the middle of a section", makeDocument(6 * SECTION_LENGTH, 9), 2.5 * SECTION_LENGTH],
    ["inside a fence left open", withOpenFence, 2 * SECTION_LENGTH + 12],
    ["where a fence is opened", withOpenFence, 2 * SECTION_LENGTH],
    // No place to cut: one section, which a stop must still cut short.
    ["in one long list", "- [ ] elemento de la lista\n".repeat(Math.ceil((10 * SECTION_LENGTH) / 27)), 1.5 * SECTION_LENGTH],
  ])("continues a parse stopped partway as the editor does: %s", (_name, text, stop) => {
    const first = sectioned.startParse(text);
    first.stopAt(stop);
    let partial: Tree | null = null;
    while (!(partial = first.advance()));
    expect(partial.length).toBeLessThan(text.length);
    expect(partial.length).toBeGreaterThanOrEqual(stop);
    const fragments = TreeFragment.addTree(partial, [], true);
    expectSameTree(text, sectioned.parse(text, fragments));
  });
});

describe("the editor's Markdown in a long document", () => {
  const text = makeDocument(8 * SECTION_LENGTH, 10) + "# Final\n\nÚltimo párrafo.\n\n- último elemento";

  function parsed(state: EditorState): EditorState {
    ensureSyntaxTree(state, state.doc.length, 1e9);
    // A transaction takes the parsed tree into the state.
    return state.update({}).state;
  }

  it.each([
    ["a fence opened in the middle", "\n\n```\nabierto\n\n"],
    ["a comment opened in the middle", "\n\n<!--\n\n"],
    ["a paragraph in the middle", "\n\nUn párrafo nuevo.\n\n"],
  ])("keeps the whole document's tree through the editor's own parse: %s", (_name, insert) => {
    let state = parsed(EditorState.create({ doc: text, extensions: [markdownSupport()] }));
    const at = text.indexOf("\n\n", text.length >> 1);
    state = parsed(state.update({ changes: { from: at, insert } }).state);
    expectSameTree(state.doc.toString(), syntaxTree(state));
    state = parsed(state.update({ changes: { from: at, to: at + insert.length } }).state);
    expectSameTree(text, syntaxTree(state));
  });

  it("still continues a list far from an edit near the start", () => {
    let state = parsed(EditorState.create({ doc: text, extensions: [markdownSupport()] }));
    state = parsed(state.update({ changes: { from: 10, insert: "palabra " } }).state);
    state = state.update({ selection: { anchor: state.doc.length } }).state;
    let result: Transaction | null = null;
    insertNewlineContinueMarkup({ state, dispatch: (tr) => (result = tr) });
    expect(result).not.toBeNull();
    expect(result!.state.doc.sliceString(state.doc.length)).toBe("\n- ");
  });

  it("folds a heading's part of the text across sections", () => {
    // No other heading in between: the part runs to the paragraph before the next one.
    const body = makeDocument(4 * SECTION_LENGTH, 11).replace(/^(#+ |=+$)/gm, "");
    const doc = "# Parte\n\n" + body + "Fin.\n\n# Otra parte\n";
    const state = parsed(EditorState.create({ doc, extensions: [markdownSupport()] }));
    expect(syntaxTree(state).length).toBe(doc.length);
    const range = foldable(state, 0, 7);
    expect(range).toEqual({ from: 7, to: doc.lastIndexOf("Fin.") + 4 });
  });
});

describe("highlighting a sectioned tree", () => {
  // Code blocks highlighted too: a code language that is there at once.
  const withCode = new SectionedParser(
    markdown({
      codeLanguages: [LanguageDescription.of({ name: "JavaScript", alias: ["js"], support: javascript() })],
    }).language.parser,
  );
  const text = makeDocument(6 * SECTION_LENGTH, 12);
  const tree = withCode.parse(text);

  function spans(put: (out: (from: number, to: number, classes: string) => void) => void): string[] {
    const out: string[] = [];
    put((from, to, classes) => out.push(`${from}-${to} ${classes}`));
    return out;
  }

  it.each([
    ["the start", 0, 3000],
    ["across a section's start", tree.positions[2]! - 1500, tree.positions[2]! + 1500],
    ["one section exactly", tree.positions[3]!, tree.positions[4]!],
    ["the end", text.length - 3000, text.length],
    ["the whole document", 0, text.length],
    ["nothing", 500, 500],
  ])("gives the spans of the whole tree's highlighting: %s", (_name, from, to) => {
    expect(tree.positions.length).toBeGreaterThan(4);
    const want = spans((put) => highlightTree(tree, defaultHighlightStyle, put, from, to));
    const got = spans((put) => highlightRange(tree, [defaultHighlightStyle], put, from, to));
    if (to - from > 2000) {
      // Markdown and the code blocks' JavaScript are both highlighted.
      expect(want.some((s) => s.endsWith(defaultHighlightStyle.style([tags.heading])!))).toBe(true);
      expect(want.some((s) => s.endsWith(defaultHighlightStyle.style([tags.keyword])!))).toBe(true);
    }
    expect(got).toEqual(want);
  });

  beforeAll(installLayoutShims);

  it("draws an editor's text as CodeMirror's own highlighting does, before and after an edit", () => {
    const doc = makeDocument(3 * SECTION_LENGTH, 13);
    const views = [sectionedHighlighting(defaultHighlightStyle), syntaxHighlighting(defaultHighlightStyle)].map(
      (highlighting) => new EditorView({ doc, extensions: [markdownSupport(), highlighting], parent: document.body }),
    );
    const drawn = () => views.map((v) => v.contentDOM.innerHTML);
    const [ours, theirs] = drawn();
    expect(ours).toContain("ͼ");
    expect(ours).toBe(theirs);
    for (const v of views) v.dispatch({ changes: { from: 0, insert: "# Título nuevo\n\n**negrita** " } });
    const [after, theirsAfter] = drawn();
    expect(after).toContain("Título nuevo");
    expect(after).toBe(theirsAfter);
    for (const v of views) v.destroy();
  });
});
