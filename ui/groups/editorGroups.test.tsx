import { describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import fc from "fast-check";
import { createDocumentStore } from "../documents/store";
import { createEditorGroups } from "./editorGroups";
import type { GroupsAction, GroupsState } from "./groups";
import { useEditorGroups } from "./useEditorGroups";
import { propertyBudget, timeoutFor } from "../testing/budget";

/** Time for generating cases of the heavy property below. */
const PROPERTY_MS = 15_000;

function setUp(defaultView: "editor" | "split" | "preview" = "split") {
  const store = createDocumentStore();
  const groups = createEditorGroups(store, defaultView);
  const tabs = () => groups.getState().groups.map((g) => ({ id: g.id, docIds: [...g.docIds], shown: g.activeDocId }));
  return { store, groups, tabs };
}

describe("following the document store", () => {
  it("the first group takes the default view and shows an opened file", () => {
    const { store, groups, tabs } = setUp("preview");
    const a = store.openDocument("/w/a.md", "");
    expect(tabs()).toEqual([{ id: "1", docIds: [a], shown: a }]);
    expect(groups.getState().groups[0]?.mode).toBe("preview");
  });

  it("opening a file while group 2 is focused adds its tab to group 2 only", () => {
    const { store, groups, tabs } = setUp();
    const a = store.openDocument("/w/a.md", "");
    groups.dispatch({ type: "SPLIT" });
    const b = store.openDocument("/w/b.md", "");
    expect(tabs()).toEqual([
      { id: "1", docIds: [a], shown: a },
      { id: "2", docIds: [b], shown: b },
    ]);
    expect(groups.getState().focusedGroupId).toBe("2");
  });

  it("choosing an open document shows it in the focused group", () => {
    const { store, groups, tabs } = setUp();
    const a = store.openDocument("/w/a.md", "");
    groups.dispatch({ type: "SPLIT" });
    const b = store.openDocument("/w/b.md", "");
    store.activateDocument(a);
    expect(tabs()[1]).toEqual({ id: "2", docIds: [b, a], shown: a });
  });

  it("closing the active document whose neighbour is open lets the group's own rule choose", () => {
    const { store, tabs } = setUp();
    const a = store.openDocument("/w/a.md", "");
    const b = store.openDocument("/w/b.md", "");
    const c = store.openDocument("/w/c.md", "");
    store.activateDocument(b);
    store.closeDocument(b);
    expect(store.snapshot().activeId).toBe(c);
    expect(tabs()).toEqual([{ id: "1", docIds: [a, c], shown: a }]);
  });

  it("a document held by both groups and closed in the store leaves both", () => {
    const { store, groups, tabs } = setUp();
    const a = store.openDocument("/w/a.md", "");
    const b = store.openDocument("/w/b.md", "");
    groups.dispatch({ type: "SPLIT" });
    groups.dispatch({ type: "OPEN_DOC", docId: a });
    store.closeDocument(a);
    expect(tabs()).toEqual([{ id: "1", docIds: [b], shown: b }]);
    expect(groups.getState().focusedGroupId).toBe("1");
  });

  it("after the store empties, the next document opens again", () => {
    const { store, tabs } = setUp();
    store.closeDocument(store.openDocument("/w/a.md", ""));
    expect(tabs()).toEqual([{ id: "1", docIds: [], shown: null }]);
    const b = store.openDocument("/w/b.md", "");
    expect(tabs()).toEqual([{ id: "1", docIds: [b], shown: b }]);
  });

  it("typing and view-state reports keep the groups state and wake nobody", () => {
    const { store, groups } = setUp();
    const a = store.openDocument("/w/a.md", "");
    const before = groups.getState();
    const listener = vi.fn();
    groups.subscribe(listener);
    store.updateContents(a, "x");
    store.setViewState(a, { cursor: 1 });
    store.markClean(a);
    expect(groups.getState()).toBe(before);
    expect(listener).not.toHaveBeenCalled();
  });

  it("follows documents that were open before it was created", () => {
    const store = createDocumentStore();
    const a = store.openDocument("/w/a.md", "");
    const groups = createEditorGroups(store, "split");
    expect(groups.getState().groups[0]?.activeDocId).toBe(a);
  });

  it("stops following once disposed", () => {
    const { store, groups } = setUp();
    groups.dispose();
    store.openDocument("/w/a.md", "");
    expect(groups.getState().groups[0]?.docIds).toEqual([]);
  });
});

describe("useEditorGroups", () => {
  it("exposes the focused group and document, and the shorthands", () => {
    const { store, groups } = setUp();
    const { result } = renderHook(() => useEditorGroups(groups));
    expect(result.current.focusedDoc).toBeNull();
    let id = "";
    act(() => {
      id = store.openDocument("/w/hook.md", "# hola");
    });
    expect(result.current.focusedDoc?.id).toBe(id);
    expect(result.current.docFor(result.current.groups[0]!)?.contents).toBe("# hola");
    act(() => store.updateContents(id, "# adiós"));
    expect(result.current.focusedDoc?.contents).toBe("# adiós");

    act(() => result.current.split());
    expect(result.current.focusedGroupId).toBe("2");
    expect(result.current.focusedDoc).toBeNull();
    act(() => result.current.setMode("2", "preview"));
    expect(result.current.focusedGroup.mode).toBe("preview");
    act(() => result.current.focusGroup("1"));
    expect(result.current.focusedDoc?.id).toBe(id);
    act(() => result.current.closeGroup("2"));
    expect(result.current.groups).toHaveLength(1);
  });

  it("keeps the same value while nothing it shows changes", () => {
    const { groups } = setUp();
    const { result } = renderHook(() => useEditorGroups(groups));
    const before = result.current;
    act(() => groups.dispatch({ type: "SET_MODE", mode: "split" }));
    expect(result.current).toBe(before);
  });
});

// ---------------------------------------------------------------------------
// Property: whatever the user does, the groups stay well formed.

function checkInvariants(state: GroupsState, storeIds: ReadonlySet<string> | null): void {
  const ids = state.groups.map((g) => g.id);
  expect(ids.length === 1 || ids.length === 2).toBe(true);
  expect(new Set(ids).size).toBe(ids.length);
  for (const id of ids) expect(["1", "2"]).toContain(id);
  expect(ids).toContain(state.focusedGroupId);
  for (const g of state.groups) {
    expect(new Set(g.docIds).size).toBe(g.docIds.length);
    expect(["editor", "split", "preview"]).toContain(g.mode);
    if (g.docIds.length === 0) expect(g.activeDocId).toBeNull();
    else expect(g.docIds).toContain(g.activeDocId);
    if (storeIds !== null) for (const docId of g.docIds) expect(storeIds.has(docId)).toBe(true);
  }
}

type Step =
  | { kind: "open"; path: number }
  | { kind: "close" | "activate" | "edit" | "clean"; pick: number }
  | { kind: "group"; make: (pickId: (n: number) => string) => GroupsAction };

const pickArb = fc.nat({ max: 20 });
const groupIdArb = fc.constantFrom<string | undefined>(undefined, "1", "2", "3");
const docRefArb = fc.oneof(
  pickArb.map((n) => (pickId: (n: number) => string) => pickId(n)),
  fc.constant(() => ""),
);

const groupActionArb: fc.Arbitrary<Step> = fc
  .oneof(
    fc.constant((): GroupsAction => ({ type: "SPLIT" })),
    groupIdArb.map((id) => (): GroupsAction => ({ type: "CLOSE_GROUP", id })),
    fc
      .tuple(fc.constantFrom("OPEN_DOC", "CLOSE_DOC", "ACTIVATE_DOC") , docRefArb, groupIdArb)
      .map(([type, ref, groupId]) => (pickId: (n: number) => string): GroupsAction =>
        ({ type, docId: ref(pickId), groupId }) as GroupsAction,
      ),
    groupIdArb.map((groupId) => (): GroupsAction => ({ type: "FOCUS_GROUP", groupId: groupId ?? "" })),
    fc
      .tuple(fc.constantFrom("editor", "split", "preview", "both"), groupIdArb)
      .map(([mode, groupId]) => (): GroupsAction => ({ type: "SET_MODE", mode, groupId })),
  )
  .map((make) => ({ kind: "group" as const, make }));

const stepArb: fc.Arbitrary<Step> = fc.oneof(
  fc.nat({ max: 5 }).map((path) => ({ kind: "open" as const, path })),
  fc.tuple(fc.constantFrom("close", "activate", "edit", "clean" as const), pickArb).map(([kind, pick]) => ({
    kind,
    pick,
  })),
  groupActionArb,
);

describe("property: groups stay well formed", () => {
  it("under random group actions and store operations", () => {
    fc.assert(
      fc.property(fc.constantFrom("editor", "split", "preview" as const), fc.array(stepArb, { maxLength: 60 }), (view, steps) => {
        const { store, groups } = setUp(view);
        const pickId = (n: number): string => {
          const docs = store.snapshot().docs;
          return docs[n % Math.max(1, docs.length)]?.id ?? "";
        };
        for (const step of steps) {
          const beforeActive = store.snapshot().activeId;
          switch (step.kind) {
            case "open":
              store.openDocument(`/w/${step.path}.md`, "");
              break;
            case "close":
              store.closeDocument(pickId(step.pick));
              break;
            case "activate":
              store.activateDocument(pickId(step.pick));
              break;
            case "edit":
              store.updateContents(pickId(step.pick), String(step.pick));
              break;
            case "clean":
              store.markClean(pickId(step.pick));
              break;
            case "group": {
              const before = groups.getState();
              const action = step.make(pickId);
              groups.dispatch(action);
              const after = groups.getState();
              // A dispatch that changes nothing keeps the very same object.
              if (JSON.stringify(after) === JSON.stringify(before)) expect(after).toBe(before);
              break;
            }
          }
          const snap = store.snapshot();
          checkInvariants(groups.getState(), new Set(snap.docs.map((d) => d.id)));
          // A document newly opened or chosen is shown by the focused group.
          if ((step.kind === "open" || step.kind === "activate") && snap.activeId !== beforeActive && snap.activeId !== null) {
            const focused = groups.getState().groups.find((g) => g.id === groups.getState().focusedGroupId);
            expect(focused?.activeDocId).toBe(snap.activeId);
          }
        }
        groups.dispose();
      }),
      propertyBudget(300, PROPERTY_MS),
    );
  }, timeoutFor(PROPERTY_MS));
});
