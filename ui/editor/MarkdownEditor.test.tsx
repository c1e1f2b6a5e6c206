import { afterEach, beforeAll, beforeEach, describe, expect, it, test, vi } from "vitest";
import { act, render } from "@testing-library/react";
import fc from "fast-check";
import { createRef } from "react";
import { EditorSelection, StateEffect } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { undo } from "@codemirror/commands";
import { MarkdownEditor, type EditorConfig, type EditorDocument, type EditorHandle } from "./MarkdownEditor";
import { continueEditor, takeEditor } from "./handoff";
import { installLayoutShims, typeText, viewIn } from "./testing";
import { propertyBudget, timeoutFor } from "../testing/budget";

/** Time for generating cases of the heavy property below. */
const PROPERTY_MS = 15_000;

beforeAll(installLayoutShims);

const CONFIG: EditorConfig = { fontSize: 12, tabWidth: 2, lineNumbers: true, wordWrap: false, spellcheck: false };

function setup(doc: EditorDocument, config: EditorConfig = CONFIG) {
  const onContents = vi.fn();
  const onViewState = vi.fn();
  const ref = createRef<EditorHandle>();
  const ui = (d: EditorDocument, c: EditorConfig = config, theme: "dark" | "light" = "dark") => (
    <MarkdownEditor ref={ref} doc={d} theme={theme} editorConfig={c} onContents={onContents} onViewState={onViewState} />
  );
  const r = render(ui(doc));
  const view = viewIn(r.container);
  return {
    ...r,
    view,
    ref,
    onContents,
    onViewState,
    rerenderWith: (d: EditorDocument, c?: EditorConfig, theme?: "dark" | "light") => r.rerender(ui(d, c, theme)),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("MarkdownEditor set-up", () => {
  it("is labelled, leaves spell checking off and shows line numbers", () => {
    const { container, view } = setup({ id: "doc-1", contents: "hola" });
    expect(container.querySelector(".cm-editor")?.getAttribute("aria-label")).toBe("Editor de Markdown");
    expect(view.contentDOM.getAttribute("spellcheck")).toBe("false");
    expect(container.querySelector(".cm-lineNumbers")).not.toBeNull();
    expect(view.hasFocus).toBe(false);
  });

  it("keeps carriage returns and counts lines at line feeds only", () => {
    const { view, onContents } = setup({ id: "doc-1", contents: "a\r\nb\r\n" });
    expect(view.state.doc.lines).toBe(3);
    view.dispatch({ selection: EditorSelection.cursor(view.state.doc.length) });
    typeText(view, "c");
    expect(onContents).toHaveBeenLastCalledWith("doc-1", "a\r\nb\r\nc");
  });

  it("indents every selected line by two spaces with Tab, whatever the tab width", () => {
    const { view } = setup({ id: "doc-1", contents: "a\n\tb" }, { ...CONFIG, tabWidth: 4 });
    expect(view.state.tabSize).toBe(4);
    view.dispatch({ selection: EditorSelection.range(0, view.state.doc.length) });
    view.contentDOM.dispatchEvent(new KeyboardEvent("keydown", { key: "Tab", keyCode: 9, bubbles: true, cancelable: true }));
    expect(view.state.doc.toString()).toBe("  a\n  \tb");
  });
});

describe("edits and synchronisation", () => {
  it("reports every edit with the whole text", () => {
    const { view, onContents } = setup({ id: "doc-7", contents: "ab" });
    view.dispatch({ selection: EditorSelection.cursor(1) });
    typeText(view, "X");
    typeText(view, "Y");
    expect(onContents.mock.calls).toEqual([
      ["doc-7", "aXb"],
      ["doc-7", "aXYb"],
    ]);
  });

  it("applies an outside change without reporting it and keeps the cursor", () => {
    const { view, onContents, rerenderWith } = setup({ id: "doc-1", contents: "uno dos" });
    view.dispatch({ selection: EditorSelection.cursor(5) });
    rerenderWith({ id: "doc-1", contents: "¡uno dos" });
    expect(view.state.doc.toString()).toBe("¡uno dos");
    expect(view.state.selection.main.head).toBe(6);
    expect(onContents).not.toHaveBeenCalled();
  });

  it("waits until 200 ms have passed without an edit before taking an outside change", () => {
    const { view, onContents, rerenderWith } = setup({ id: "doc-1", contents: "a" });
    view.dispatch({ selection: EditorSelection.cursor(1) });
    typeText(view, "b"); // t = 0
    act(() => vi.advanceTimersByTime(50));
    rerenderWith({ id: "doc-1", contents: "otro" }); // t = 50
    expect(view.state.doc.toString()).toBe("ab");
    act(() => vi.advanceTimersByTime(50));
    typeText(view, "c"); // t = 100 restarts the wait
    act(() => vi.advanceTimersByTime(199));
    expect(view.state.doc.toString()).toBe("abc");
    act(() => vi.advanceTimersByTime(1));
    expect(view.state.doc.toString()).toBe("otro");
    expect(onContents.mock.calls.map((c) => c[1])).toEqual(["ab", "abc"]);
  });

  it("drops a deferred outside change that the editor's own text has caught up with", () => {
    const { view, rerenderWith, onContents } = setup({ id: "doc-1", contents: "a" });
    typeText(view, "x");
    rerenderWith({ id: "doc-1", contents: "za" });
    rerenderWith({ id: "doc-1", contents: "xa" }); // the store caught up with the editor
    act(() => vi.advanceTimersByTime(500));
    expect(view.state.doc.toString()).toBe("xa");
    expect(onContents).toHaveBeenCalledTimes(1);
  });

  it("does not let undo take back an outside change", () => {
    const { view, rerenderWith } = setup({ id: "doc-1", contents: "a" });
    typeText(view, "x");
    act(() => vi.advanceTimersByTime(300));
    rerenderWith({ id: "doc-1", contents: "xa!" });
    undo(view);
    expect(view.state.doc.toString()).toBe("a!");
  });
});

describe("view-state reports", () => {
  it("reports at most once per 200 ms while the cursor keeps moving", () => {
    const { view, onViewState } = setup({ id: "doc-1", contents: "ab\ncd\nef" });
    act(() => vi.advanceTimersByTime(1000));
    onViewState.mockClear();
    for (let t = 0; t < 1000; t += 50) {
      view.dispatch({ selection: EditorSelection.cursor((t / 50) % 9) });
      act(() => vi.advanceTimersByTime(50));
    }
    expect(onViewState).toHaveBeenCalledTimes(5);
    // The last report is taken when its timer fires: the cursor set at t = 950.
    expect(onViewState).toHaveBeenLastCalledWith("doc-1", { cursor: 1, scrollTop: 0, line: 1, column: 2 });
  });

  it("reports the position of the cursor at the moment of the report", () => {
    const { view, onViewState } = setup({ id: "doc-3", contents: "ab\ncd" });
    view.dispatch({ selection: EditorSelection.cursor(1) });
    view.dispatch({ selection: EditorSelection.cursor(5) });
    act(() => vi.advanceTimersByTime(200));
    expect(onViewState.mock.calls).toEqual([["doc-3", { cursor: 5, scrollTop: 0, line: 2, column: 3 }]]);
  });

  it("reports scrolling", () => {
    const { view, onViewState } = setup({ id: "doc-1", contents: "a" });
    view.scrollDOM.dispatchEvent(new Event("scroll"));
    act(() => vi.advanceTimersByTime(200));
    expect(onViewState).toHaveBeenCalledTimes(1);
  });

  it("makes no report after the editor is gone", () => {
    const { view, onViewState, unmount } = setup({ id: "doc-1", contents: "abc" });
    view.dispatch({ selection: EditorSelection.cursor(2) });
    const scroller = view.scrollDOM;
    unmount();
    scroller.dispatchEvent(new Event("scroll"));
    act(() => vi.advanceTimersByTime(1000));
    expect(onViewState).not.toHaveBeenCalled();
  });

  it("starts a new editor with a new history when the document changes", () => {
    const { rerenderWith, container, onViewState } = setup({ id: "doc-1", contents: "uno" });
    const first = viewIn(container);
    first.dispatch({ selection: EditorSelection.cursor(2) });
    rerenderWith({ id: "doc-2", contents: "dos" });
    act(() => vi.advanceTimersByTime(1000));
    const second = viewIn(container);
    expect(second).not.toBe(first);
    expect(second.state.doc.toString()).toBe("dos");
    expect(undo(second)).toBe(false);
    // The first document's pending report was dropped with its editor.
    expect(onViewState.mock.calls.every((c) => c[0] === "doc-2")).toBe(true);
  });
});

describe("restoring the view state", () => {
  test.each([
    [{ cursor: 3 }, 3],
    [{ cursor: 99 }, 5],
    [{ cursor: 2.7 }, 2],
    [{ cursor: -1 }, 0],
    [{ cursor: "3" }, 0],
    [{ cursor: Number.NaN }, 0],
    [{ cursor: Number.POSITIVE_INFINITY }, 0],
    [{}, 0],
  ])("saved %j puts the cursor at %d", (viewState, expected) => {
    const { view } = setup({ id: "doc-1", contents: "hola\n", viewState });
    expect(view.state.selection.ranges).toHaveLength(1);
    expect(view.state.selection.main.head).toBe(expected);
    expect(view.state.selection.main.empty).toBe(true);
  });

  test.each([
    [120, 120],
    [-5, 0],
    ["40", 0],
  ])("saved scroll offset %j gives %d", (scrollTop, expected) => {
    const { view } = setup({ id: "doc-1", contents: "a\n".repeat(200), viewState: { scrollTop } });
    act(() => vi.advanceTimersByTime(50)); // the offset is set after the first measurement
    expect(view.scrollDOM.scrollTop).toBe(expected);
  });
});

describe("reconfiguration", () => {
  it("follows theme and settings while keeping text, selection and history", () => {
    const { view, rerenderWith, container } = setup({ id: "doc-1", contents: "hola" });
    view.dispatch({ selection: EditorSelection.cursor(4) });
    typeText(view, "!");
    expect(view.state.facet(EditorView.darkTheme)).toBe(true);
    rerenderWith(
      { id: "doc-1", contents: "hola!" },
      { fontSize: 32, tabWidth: 4, lineNumbers: false, wordWrap: true, spellcheck: true },
      "light",
    );
    expect(viewIn(container)).toBe(view);
    expect(view.contentDOM.getAttribute("spellcheck")).toBe("true");
    expect(container.querySelector(".cm-lineNumbers")).toBeNull();
    expect(view.contentDOM.classList.contains("cm-lineWrapping")).toBe(true);
    expect(view.state.tabSize).toBe(4);
    expect(view.state.facet(EditorView.darkTheme)).toBe(false);
    expect(view.state.doc.toString()).toBe("hola!");
    expect(view.state.selection.main.head).toBe(5);
    expect(undo(view)).toBe(true);
    expect(view.state.doc.toString()).toBe("hola");
  });
});

describe("applyFormat", () => {
  it("formats the main selection as one reported edit, undone in one step", () => {
    const { view, ref, onContents } = setup({ id: "doc-1", contents: "di hola ya\notra hola" });
    view.dispatch({
      selection: EditorSelection.create([EditorSelection.range(3, 7), EditorSelection.range(16, 20)], 0),
    });
    act(() => ref.current!.applyFormat("bold"));
    expect(view.state.doc.toString()).toBe("di **hola** ya\notra hola");
    expect(view.state.selection.ranges).toHaveLength(1);
    expect(view.state.selection.main).toMatchObject({ anchor: 5, head: 9 });
    expect(onContents.mock.calls).toEqual([["doc-1", "di **hola** ya\notra hola"]]);
    expect(undo(view)).toBe(true);
    expect(view.state.doc.toString()).toBe("di hola ya\notra hola");
  });

  it("changes only the span that differs", () => {
    const { view, ref } = setup({ id: "doc-1", contents: "uno\ndos\ntres" });
    view.dispatch({ selection: EditorSelection.cursor(5) });
    const spans: [number, number, string][] = [];
    view.dispatch({
      effects: StateEffect.appendConfig.of(
        EditorView.updateListener.of((u) =>
          u.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => spans.push([fromA, toA, inserted.toString()])),
        ),
      ),
    });
    act(() => ref.current!.applyFormat("list"));
    expect(view.state.doc.toString()).toBe("uno\n- dos\ntres");
    expect(spans).toEqual([[4, 4, "- "]]);
  });
});

describe("the text reported after each edit", () => {
  it("always equals the editor's document, also after several changes at once", () => {
    const { view, onContents } = setup({ id: "doc-1", contents: "a\r\nbc\n😀d" });
    const unit = fc.constantFrom("x", "\n", "\r", "😀", "");
    fc.assert(
      fc.property(fc.array(fc.tuple(fc.nat(), fc.nat(), fc.string({ unit, maxLength: 3 })), { minLength: 1, maxLength: 4 }), (edits) => {
        const len = view.state.doc.length;
        const changes = edits.map(([a, b, insert]) => {
          const from = Math.min(a % (len + 1), b % (len + 1));
          return { from, to: Math.max(a % (len + 1), b % (len + 1)), insert };
        });
        // Changes of one transaction must not overlap: keep the disjoint ones.
        changes.sort((x, y) => x.from - y.from);
        const disjoint: typeof changes = [];
        for (const c of changes) if (disjoint.length === 0 || c.from >= disjoint[disjoint.length - 1]!.to) disjoint.push(c);
        const tr = view.state.update({ changes: disjoint });
        view.dispatch(tr);
        if (tr.docChanged) expect(onContents.mock.lastCall?.[1]).toBe(view.state.doc.toString());
      }),
      propertyBudget(200, PROPERTY_MS),
    );
  }, timeoutFor(PROPERTY_MS));
});

describe("an editor handed on to the document that continues it", () => {
  afterEach(() => {
    // Nothing handed on stays behind for another test.
    takeEditor("doc-2");
  });

  test.each([
    { case: "announced, same text: everything carries", announce: true, nextText: "uno dos", carries: true },
    { case: "announced, the text differs: the focus alone carries", announce: true, nextText: "otro", carries: false },
    { case: "not announced: a fresh editor", announce: false, nextText: "uno dos", carries: false },
  ])("$case", ({ announce, nextText, carries }) => {
    const { container, view, onContents, rerenderWith } = setup({ id: "doc-1", contents: "uno" });
    view.focus();
    view.dispatch({ selection: EditorSelection.cursor(3) });
    typeText(view, " dos");
    view.dispatch({ selection: EditorSelection.range(1, 3) });
    expect(view.hasFocus).toBe(true);

    if (announce) continueEditor("doc-1", "doc-2");
    rerenderWith({ id: "doc-2", contents: nextText });
    const next = viewIn(container);
    expect(next).not.toBe(view);
    expect(next.state.doc.toString()).toBe(nextText);
    expect(next.hasFocus).toBe(announce);
    if (carries) {
      expect(next.state.selection.main).toMatchObject({ from: 1, to: 3 });
      // The undo history came along: undoing takes back what was typed before the switch.
      act(() => {
        undo(next);
      });
      expect(next.state.doc.toString()).toBe("uno");
      expect(onContents).toHaveBeenLastCalledWith("doc-2", "uno");
    } else {
      expect(next.state.selection.main.head).toBe(0);
      expect(undo(next)).toBe(false);
    }
  });
});

describe("style rules", () => {
  const ruleCount = () =>
    [...document.styleSheets, ...(document.adoptedStyleSheets ?? [])].reduce((n, sheet) => n + sheet.cssRules.length, 0);

  it("opening more documents with the same theme and font size adds no style rules to the page", () => {
    for (const config of [CONFIG, { ...CONFIG, fontSize: 15 }]) {
      setup({ id: "doc-1", contents: "uno" }, config).unmount();
      const after = ruleCount();
      for (const id of ["doc-2", "doc-3", "doc-4"]) setup({ id, contents: "# dos" }, config).unmount();
      expect(ruleCount()).toBe(after);
    }
  });
});
