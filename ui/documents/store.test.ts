import { describe, expect, it, vi } from "vitest";
import { createDocumentStore, viewCursor, viewScrollTop, viewSplitLayout, type DocumentStore } from "./store";

/** A store holding A, B and C (in that order), with the given one active. */
function threeDocs(active: "A" | "B" | "C" = "C") {
  const store = createDocumentStore();
  const ids = {
    A: store.openDocument("/w/a.md", "a"),
    B: store.openDocument("/w/b.md", "b"),
    C: store.openDocument("/w/c.md", "c"),
  };
  store.activateDocument(ids[active]);
  return { store, ids };
}

/** Runs `operation` and reports whether the store published anything. */
function publishes(store: DocumentStore, operation: () => void): boolean {
  const before = store.snapshot();
  const listener = vi.fn();
  const unsubscribe = store.subscribe(listener);
  operation();
  unsubscribe();
  const changed = store.snapshot() !== before;
  expect(listener).toHaveBeenCalledTimes(changed ? 1 : 0);
  return changed;
}

describe("opening", () => {
  it("numbers documents from doc-1, never reusing an identifier", () => {
    const store = createDocumentStore();
    const first = store.openDocument("/a.md", "x");
    store.closeDocument(first);
    const second = store.openDocument("/a.md", "y");
    expect([first, second]).toEqual(["doc-1", "doc-2"]);
    expect(store.snapshot().docs[0]).toEqual({
      id: "doc-2",
      path: "/a.md",
      name: "a.md",
      contents: "y",
      lineBreak: "\n",
      dirty: false,
      viewState: {},
    });
  });

  it("keeps the line end each file was read with", () => {
    const store = createDocumentStore();
    store.openDocument("/crlf.md", "a\r\nb\r\n");
    store.openDocument("/lf.md", "a\nb\n");
    store.openDocument("/nuevo.md", "");
    expect(store.snapshot().docs.map((d) => d.lineBreak)).toEqual(["\r\n", "\n", "\n"]);
  });

  it("an open path is activated and keeps its unsaved edits", () => {
    const { store, ids } = threeDocs("C");
    store.updateContents(ids.A, "edited");
    expect(store.openDocument("/w/a.md", "from disk")).toBe(ids.A);
    const { docs, activeId } = store.snapshot();
    expect(activeId).toBe(ids.A);
    expect(docs.map((d) => d.path)).toEqual(["/w/a.md", "/w/b.md", "/w/c.md"]);
    expect(docs[0]).toMatchObject({ contents: "edited", dirty: true });
  });

  it("opening the active document again publishes nothing", () => {
    const { store, ids } = threeDocs("B");
    let id = "";
    expect(publishes(store, () => (id = store.openDocument("/w/b.md", "other")))).toBe(false);
    expect(id).toBe(ids.B);
  });
});

describe("closing", () => {
  it.each<["A" | "B" | "C", "A" | "B" | "C", "A" | "B" | "C" | null]>([
    ["B", "B", "C"],
    ["C", "C", "B"],
    ["A", "A", "B"],
    ["C", "A", "C"],
    ["A", "C", "A"],
  ])("with %s active, closing %s makes %s active", (active, closed, expected) => {
    const { store, ids } = threeDocs(active);
    store.closeDocument(ids[closed]);
    expect(store.snapshot().activeId).toBe(expected === null ? null : ids[expected]);
    expect(store.snapshot().docs).toHaveLength(2);
  });

  it("closing the only document leaves none active", () => {
    const store = createDocumentStore();
    store.closeDocument(store.openDocument("/a.md", ""));
    expect(store.snapshot()).toEqual({ docs: [], activeId: null });
  });
});

describe("changes that change nothing", () => {
  type Ids = Record<"A" | "B" | "C", string>;
  const noPrep = () => {};
  it.each<[string, (store: DocumentStore, ids: Ids) => void, (store: DocumentStore, ids: Ids) => void]>([
    ["activating the active document", noPrep, (s, ids) => s.activateDocument(ids.C)],
    ["activating an unknown id", noPrep, (s) => s.activateDocument("doc-99")],
    ["closing an unknown id", noPrep, (s) => s.closeDocument("doc-99")],
    ["editing an unknown id", noPrep, (s) => s.updateContents("doc-99", "x")],
    ["marking a clean document clean", noPrep, (s, ids) => s.markClean(ids.A)],
    ["marking an unknown id clean", noPrep, (s) => s.markClean("doc-99")],
    ["a view state for an unknown id", noPrep, (s) => s.setViewState("doc-99", { cursor: 1 })],
    ["the same contents on a dirty document", (s, ids) => s.updateContents(ids.A, "x"), (s, ids) => s.updateContents(ids.A, "x")],
  ])("%s keeps the snapshot and wakes nobody", (_name, prepare, operation) => {
    const { store, ids } = threeDocs("C");
    prepare(store, ids);
    expect(publishes(store, () => operation(store, ids))).toBe(false);
  });
});

describe("contents and the dirty flag", () => {
  it("only markClean clears dirty, even when every change is undone", () => {
    const { store, ids } = threeDocs();
    const doc = () => store.snapshot().docs.find((d) => d.id === ids.A);
    store.updateContents(ids.A, "a!");
    expect(doc()).toMatchObject({ contents: "a!", dirty: true });
    expect(publishes(store, () => store.updateContents(ids.A, "a!!"))).toBe(true);
    store.updateContents(ids.A, "a");
    expect(doc()).toMatchObject({ contents: "a", dirty: true });
    store.markClean(ids.A);
    expect(doc()).toMatchObject({ contents: "a", dirty: false });
  });

  it("a report of unchanged contents on a clean document marks it dirty", () => {
    const { store, ids } = threeDocs();
    expect(publishes(store, () => store.updateContents(ids.B, "b"))).toBe(true);
    expect(store.snapshot().docs[1]?.dirty).toBe(true);
  });

  it("copies on write: only the changed document is a new record", () => {
    const { store, ids } = threeDocs();
    const before = store.snapshot();
    store.updateContents(ids.B, "new");
    const after = store.snapshot();
    expect(after).not.toBe(before);
    expect(after.docs).not.toBe(before.docs);
    expect(after.docs[0]).toBe(before.docs[0]);
    expect(after.docs[1]).not.toBe(before.docs[1]);
    expect(after.docs[2]).toBe(before.docs[2]);
    expect(before.docs[1]?.contents).toBe("b");
    expect(Object.isFrozen(after.docs)).toBe(true);
  });

  it.each<[string, (store: DocumentStore, ids: Record<"A" | "B" | "C", string>) => void]>([
    ["activating another document", (store, ids) => store.activateDocument(ids.A)],
    ["opening the path of a document that is open but not active", (store) => store.openDocument("/w/a.md", "x")],
  ])("%s publishes a new list holding the same records", (_case, change) => {
    const { store, ids } = threeDocs("C");
    const before = store.snapshot();
    change(store, ids);
    const after = store.snapshot();
    expect(after.activeId).toBe(ids.A);
    expect(after.docs).not.toBe(before.docs);
    after.docs.forEach((doc, index) => expect(doc).toBe(before.docs[index]));
    expect(Object.isFrozen(after.docs)).toBe(true);
  });
});

describe("view state", () => {
  it("a cursor report keeps the split layout and a split change keeps the cursor", () => {
    const { store, ids } = threeDocs();
    const viewState = () => store.snapshot().docs[0]?.viewState;
    store.setViewState(ids.A, { splitLayout: { editor: 30, preview: 70 } });
    store.setViewState(ids.A, { cursor: 5, scrollTop: 40, line: 2, column: 3 });
    expect(viewState()).toEqual({ cursor: 5, scrollTop: 40, line: 2, column: 3, splitLayout: { editor: 30, preview: 70 } });
    store.setViewState(ids.A, { splitLayout: { editor: 60, preview: 40 } });
    expect(viewState()).toEqual({ cursor: 5, scrollTop: 40, line: 2, column: 3, splitLayout: { editor: 60, preview: 40 } });
  });

  it("every call publishes, even with the same fields", () => {
    const { store, ids } = threeDocs();
    store.setViewState(ids.A, { cursor: 1 });
    expect(publishes(store, () => store.setViewState(ids.A, { cursor: 1 }))).toBe(true);
  });

  it.each<[string, object, number | undefined, number | undefined, object | undefined]>([
    ["usable values", { cursor: 0, scrollTop: 12.5, splitLayout: { editor: 40, preview: 60 } }, 0, 12.5, { editor: 40, preview: 60 }],
    ["negative numbers", { cursor: -1, scrollTop: -3 }, undefined, undefined, undefined],
    ["not finite", { cursor: Number.NaN, scrollTop: Infinity, splitLayout: { editor: Infinity, preview: 50 } }, undefined, undefined, undefined],
    ["wrong types", { cursor: "4", scrollTop: null, splitLayout: { editor: "50", preview: 50 } }, undefined, undefined, undefined],
    ["a split layout that is not a record", { splitLayout: 50 }, undefined, undefined, undefined],
    ["nothing stored", {}, undefined, undefined, undefined],
  ])("readers with %s", (_name, viewState, cursor, scrollTop, splitLayout) => {
    expect(viewCursor(viewState)).toBe(cursor);
    expect(viewScrollTop(viewState)).toBe(scrollTop);
    expect(viewSplitLayout(viewState)).toEqual(splitLayout);
  });
});

describe("listeners", () => {
  it("are called in registration order and read the new snapshot", () => {
    const store = createDocumentStore();
    const seen: string[] = [];
    store.subscribe(() => seen.push(`1:${store.snapshot().docs.length}`));
    store.subscribe(() => seen.push(`2:${store.snapshot().docs.length}`));
    store.openDocument("/a.md", "");
    expect(seen).toEqual(["1:1", "2:1"]);
  });

  it("a listener that unsubscribes itself is not called again", () => {
    const store = createDocumentStore();
    const calls: string[] = [];
    const off = store.subscribe(() => {
      calls.push("self");
      off();
    });
    store.subscribe(() => calls.push("other"));
    store.openDocument("/a.md", "");
    store.openDocument("/b.md", "");
    expect(calls).toEqual(["self", "other", "other"]);
  });
});
