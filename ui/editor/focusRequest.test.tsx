import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { render } from "@testing-library/react";
import { MarkdownEditor, type EditorConfig } from "./MarkdownEditor";
import { FOCUS_REQUEST_MS, requestEditorFocus } from "./focusRequest";
import { installLayoutShims, viewIn } from "./testing";

beforeAll(installLayoutShims);
afterEach(() => vi.useRealTimers());

const CONFIG: EditorConfig = { fontSize: 12, tabWidth: 2, lineNumbers: false, wordWrap: false, spellcheck: false };

const editor = (id: string, inFocusedGroup: boolean) => (
  <MarkdownEditor
    doc={{ id, contents: "hola" }}
    theme="dark"
    editorConfig={CONFIG}
    onContents={() => {}}
    onViewState={() => {}}
    inFocusedGroup={inFocusedGroup}
  />
);

describe("focus requests", () => {
  it("a new document's editor in the focused group takes the focus asked for it", () => {
    // The clock stands still: a slow first render on a busy machine is no late request.
    vi.useFakeTimers();
    requestEditorFocus("doc-1");
    const { container } = render(editor("doc-1", true));
    expect(viewIn(container).hasFocus).toBe(true);
  });

  it("the editor already showing the document in the focused group takes it at once; the other group's does not", () => {
    const other = render(editor("doc-2", false));
    const focused = render(editor("doc-2", true));
    requestEditorFocus("doc-2");
    expect(viewIn(focused.container).hasFocus).toBe(true);
    expect(viewIn(other.container).hasFocus).toBe(false);
  });

  it("a request for another document, or one that waited too long, is not taken", () => {
    vi.useFakeTimers();
    requestEditorFocus("doc-3");
    const elsewhere = render(editor("doc-4", true));
    expect(viewIn(elsewhere.container).hasFocus).toBe(false);
    requestEditorFocus("doc-5");
    vi.advanceTimersByTime(FOCUS_REQUEST_MS + 1);
    const late = render(editor("doc-5", true));
    expect(viewIn(late.container).hasFocus).toBe(false);
  });

  it("a request with a line puts the cursor at that line's start, in a new editor and in a shown one", () => {
    vi.useFakeTimers();
    const doc = (id: string) => ({ id, contents: "uno\ndos\ntres" });
    requestEditorFocus("doc-6", { line: 3 });
    const fresh = render(
      <MarkdownEditor doc={doc("doc-6")} theme="dark" editorConfig={CONFIG} onContents={() => {}} onViewState={() => {}} inFocusedGroup />,
    );
    const view = viewIn(fresh.container);
    expect([view.hasFocus, view.state.selection.main.head]).toEqual([true, 8]);
    requestEditorFocus("doc-6", { line: 2 });
    expect(view.state.selection.main.head).toBe(4);
    // A line past the end goes to the last line.
    requestEditorFocus("doc-6", { line: 99 });
    expect(view.state.selection.main.head).toBe(8);
  });
});
