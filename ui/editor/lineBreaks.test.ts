import { beforeAll, describe, expect, it } from "vitest";
import { EditorSelection } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { cursorCharRight, deleteCharBackward, deleteCharForward, insertNewlineAndIndent } from "@codemirror/commands";
import { insertNewlineContinueMarkup } from "@codemirror/lang-markdown";
import { detectLineBreak, type LineBreak } from "../documents/lineBreaks";
import { baseExtensions } from "./editorSetup";
import { lineEnds, wholeLineEnds } from "./lineBreaks";
import { applyFormatToView } from "./MarkdownEditor";
import { installLayoutShims } from "./testing";

beforeAll(installLayoutShims);

describe("detectLineBreak", () => {
  it.each([
    ["CRLF", "a\r\nb\r\n", "\r\n"],
    ["LF", "a\nb\n", "\n"],
    ["mixed, mostly CRLF", "a\r\nb\r\nc\nd", "\r\n"],
    ["mixed, mostly LF", "a\nb\nc\r\nd", "\n"],
    ["a new, empty text", "", "\n"],
    ["one line without an end", "hola", "\n"],
  ])("%s", (_name, text, expected) => {
    expect(detectLineBreak(text)).toBe(expected);
  });
});

/** An editor over `text` with the style `text` was read with, the cursor at "|". */
function editor(marked: string, style: LineBreak = detectLineBreak(marked.replace("|", ""))) {
  const at = marked.indexOf("|");
  const text = marked.replace("|", "");
  const view = new EditorView({
    doc: text,
    selection: EditorSelection.cursor(at < 0 ? text.length : at),
    extensions: [baseExtensions(), lineEnds(style)],
  });
  return {
    view,
    /** The text with "|" at the cursor. */
    marked: () => {
      const t = view.state.doc.toString();
      const head = view.state.selection.main.head;
      return t.slice(0, head) + "|" + t.slice(head);
    },
  };
}

const paste = (view: EditorView, text: string) =>
  view.dispatch(view.state.replaceSelection(text), { userEvent: "input.paste" });

describe("line ends of the lines a document gains", () => {
  it.each<[string, string, (view: EditorView) => void, string]>([
    // Enter
    ["Enter at the end of a CRLF line", "a|\r\nb", (v) => insertNewlineAndIndent(v), "a\r\n|\r\nb"],
    ["Enter in the middle of a CRLF line", "ab|cd\r\n", (v) => insertNewlineAndIndent(v), "ab\r\n|cd\r\n"],
    ["Enter at the end of a CRLF text", "a\r\nb|", (v) => insertNewlineAndIndent(v), "a\r\nb\r\n|"],
    ["Enter in an LF text", "a|\nb", (v) => insertNewlineAndIndent(v), "a\n|\nb"],
    ["Enter in a mixed text, mostly CRLF", "a\r\nb\r\nc|\nd", (v) => insertNewlineAndIndent(v), "a\r\nb\r\nc\r\n|\nd"],
    ["Enter in a mixed text, mostly LF", "a\nb\nc|\r\nd", (v) => insertNewlineAndIndent(v), "a\nb\nc\n|\r\nd"],
    ["Enter after a list item in CRLF", "- uno|\r\n", (v) => insertNewlineAndIndent(v), "- uno\r\n|\r\n"],
    ["Enter continuing a list in CRLF", "- uno|\r\n", (v) => insertNewlineContinueMarkup(v), "- uno\r\n- |\r\n"],
    // Paste
    ["pasting LF lines into CRLF", "a|\r\n", (v) => paste(v, "x\ny\n"), "ax\r\ny\r\n|\r\n"],
    ["pasting CRLF lines into LF", "a|\n", (v) => paste(v, "x\r\ny\r\n"), "ax\ny\n|\n"],
    ["pasting CRLF lines into CRLF", "a|\r\n", (v) => paste(v, "x\r\ny"), "ax\r\ny|\r\n"],
    ["pasting a lone CR keeps it", "a|\n", (v) => paste(v, "x\ry"), "ax\ry|\n"],
    // Deleting across a line end joins the lines, never leaves half of it
    ["Backspace at the start of a CRLF line", "a\r\n|b", (v) => deleteCharBackward(v), "a|b"],
    ["Delete at the end of a CRLF line", "a|\r\nb", (v) => deleteCharForward(v), "a|b"],
    ["Backspace at the start of an LF line", "a\n|b", (v) => deleteCharBackward(v), "a|b"],
  ])("%s", (_name, before, act, after) => {
    const { view, marked } = editor(before);
    act(view);
    expect(marked()).toBe(after);
    view.destroy();
  });

  it.each<[string, string, Parameters<typeof applyFormatToView>[1], string]>([
    ["a table in CRLF", "texto|\r\n", "table", "\r\n"],
    ["a diagram in CRLF", "|\r\n", "mermaid", "\r\n"],
    ["a list over CRLF lines", "uno\r\ndos|\r\n", "list", "\r\n"],
    ["a table in LF", "texto|\n", "table", "\n"],
  ])("formatting: %s", (_name, before, kind, style) => {
    const { view } = editor(before);
    view.dispatch({ selection: EditorSelection.range(0, view.state.doc.length) });
    applyFormatToView(view, kind);
    const text = view.state.doc.toString();
    const ends = text.match(/\r?\n/g) ?? [];
    expect(ends.length).toBeGreaterThan(1);
    expect(new Set(ends)).toEqual(new Set([style]));
    view.destroy();
  });

  it("new documents use LF", () => {
    const { view } = editor("");
    insertNewlineAndIndent(view);
    paste(view, "x\r\ny");
    expect(view.state.doc.toString()).toBe("\nx\ny");
    view.destroy();
  });
});

describe("the cursor and a CRLF line end", () => {
  it("never rests between the CR and the LF", () => {
    const { view, marked } = editor("ab|\r\ncd");
    // Arrow right from the end of a line goes to the start of the next.
    cursorCharRight(view);
    expect(marked()).toBe("ab\r\n|cd");
    // A click or an Up/Down landing after the CR stays before it.
    view.dispatch({ selection: EditorSelection.cursor(3), userEvent: "select.pointer" });
    expect(marked()).toBe("ab|\r\ncd");
    // End stops before the CR.
    view.dispatch({ selection: EditorSelection.cursor(0) });
    view.contentDOM.dispatchEvent(new KeyboardEvent("keydown", { key: "End", bubbles: true, cancelable: true }));
    expect(marked()).toBe("ab|\r\ncd");
    view.destroy();
  });

  it("widens a change that starts or ends inside a CRLF", () => {
    expect(wholeLineEnds("a\r\nb", { from: 2, to: 2, insert: "\n" })).toEqual({ from: 1, to: 3, insert: "\r\n\n" });
    expect(wholeLineEnds("a\r\nb", { from: 0, to: 2, insert: "x" })).toEqual({ from: 0, to: 3, insert: "x\n" });
    expect(wholeLineEnds("a\nb", { from: 1, to: 1, insert: "x" })).toEqual({ from: 1, to: 1, insert: "x" });
  });
});
