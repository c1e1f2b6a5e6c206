import { describe, expect, it } from "vitest";
import {
  findFocusedGroup,
  groupsReducer,
  initialGroupsState,
  type GroupId,
  type GroupsAction,
  type GroupsState,
  type ViewMode,
} from "./groups";

type GroupSpec = [id: GroupId, docIds: string[], active: string | null, mode?: ViewMode];

/** A state from a compact description; mode defaults to "split". */
function state(groups: GroupSpec[], focused: GroupId): GroupsState {
  return {
    groups: groups.map(([id, docIds, activeDocId, mode = "split"]) => ({ id, docIds, activeDocId, mode })),
    focusedGroupId: focused,
  };
}

const one = (docIds: string[], active: string | null, mode: ViewMode = "split") =>
  state([["1", docIds, active, mode]], "1");

describe("groupsReducer: transitions", () => {
  it.each<[string, GroupsState, GroupsAction, GroupsState]>([
    [
      "SPLIT adds an empty editor group to the right and focuses it",
      one(["A"], "A", "preview"),
      { type: "SPLIT" },
      state([["1", ["A"], "A", "preview"], ["2", [], null, "editor"]], "2"),
    ],
    [
      "SPLIT after closing group 1 brings group 1 back, to the right of 2",
      state([["2", ["B"], "B"]], "2"),
      { type: "SPLIT" },
      state([["2", ["B"], "B"], ["1", [], null, "editor"]], "1"),
    ],
    [
      "CLOSE_GROUP merges the tabs into the group that stays, which keeps what it shows and its mode",
      state([["1", ["A", "B"], "A", "editor"], ["2", ["B", "C"], "C", "preview"]], "2"),
      { type: "CLOSE_GROUP", id: "2" },
      state([["1", ["A", "B", "C"], "A", "editor"]], "1"),
    ],
    [
      "CLOSE_GROUP without an id closes the focused group",
      state([["1", ["A"], "A"], ["2", ["B"], "B"]], "1"),
      { type: "CLOSE_GROUP" },
      state([["2", ["B", "A"], "B"]], "2"),
    ],
    [
      "CLOSE_GROUP into an empty partner shows the first tab taken over",
      state([["1", [], null, "preview"], ["2", ["B", "C"], "C"]], "2"),
      { type: "CLOSE_GROUP", id: "2" },
      state([["1", ["B", "C"], "B", "preview"]], "1"),
    ],
    [
      "CLOSE_GROUP of two empty groups leaves one empty group",
      state([["1", [], null], ["2", [], null]], "1"),
      { type: "CLOSE_GROUP", id: "1" },
      state([["2", [], null]], "2"),
    ],
    [
      "OPEN_DOC of a new document appends its tab and shows it",
      one(["A", "B"], "A"),
      { type: "OPEN_DOC", docId: "C" },
      one(["A", "B", "C"], "C"),
    ],
    [
      "OPEN_DOC of a held document shows it without moving its tab",
      one(["A", "B", "C"], "C"),
      { type: "OPEN_DOC", docId: "A" },
      one(["A", "B", "C"], "A"),
    ],
    [
      "OPEN_DOC into a named group does not move the focus",
      state([["1", ["A"], "A"], ["2", [], null]], "1"),
      { type: "OPEN_DOC", docId: "B", groupId: "2" },
      state([["1", ["A"], "A"], ["2", ["B"], "B"]], "1"),
    ],
    [
      "CLOSE_DOC of the shown first tab shows the one that followed",
      one(["A", "B", "C"], "A"),
      { type: "CLOSE_DOC", docId: "A" },
      one(["B", "C"], "B"),
    ],
    [
      "CLOSE_DOC of the shown last tab shows the one before",
      one(["A", "B", "C"], "C"),
      { type: "CLOSE_DOC", docId: "C" },
      one(["A", "B"], "B"),
    ],
    [
      "CLOSE_DOC of a shown middle tab shows the one before",
      one(["A", "B", "C"], "B"),
      { type: "CLOSE_DOC", docId: "B" },
      one(["A", "C"], "A"),
    ],
    [
      "CLOSE_DOC of a tab not shown keeps the shown one",
      one(["A", "B", "C"], "C"),
      { type: "CLOSE_DOC", docId: "A" },
      one(["B", "C"], "C"),
    ],
    [
      "CLOSE_DOC of the last tab of one of two groups removes it and focuses the other",
      state([["1", ["A"], "A"], ["2", ["B"], "B"]], "1"),
      { type: "CLOSE_DOC", docId: "A", groupId: "1" },
      state([["2", ["B"], "B"]], "2"),
    ],
    [
      "CLOSE_DOC of the last tab of the only group leaves it empty in its mode",
      one(["A"], "A", "preview"),
      { type: "CLOSE_DOC", docId: "A" },
      one([], null, "preview"),
    ],
    [
      "ACTIVATE_DOC shows a held tab in the named group without moving the focus",
      state([["1", ["A"], "A"], ["2", ["B", "C"], "B"]], "1"),
      { type: "ACTIVATE_DOC", docId: "C", groupId: "2" },
      state([["1", ["A"], "A"], ["2", ["B", "C"], "C"]], "1"),
    ],
    [
      "FOCUS_GROUP focuses another existing group",
      state([["1", [], null], ["2", [], null]], "1"),
      { type: "FOCUS_GROUP", groupId: "2" },
      state([["1", [], null], ["2", [], null]], "2"),
    ],
    [
      "SET_MODE changes the target group only",
      state([["1", [], null, "split"], ["2", [], null, "editor"]], "1"),
      { type: "SET_MODE", mode: "preview", groupId: "2" },
      state([["1", [], null, "split"], ["2", [], null, "preview"]], "1"),
    ],
    [
      "PRUNE_DOCS removes a closed document from both groups",
      state([["1", ["A", "B"], "B"], ["2", ["B", "C"], "B"]], "2"),
      { type: "PRUNE_DOCS", docIds: ["A", "C"] },
      state([["1", ["A"], "A"], ["2", ["C"], "C"]], "2"),
    ],
    [
      "PRUNE_DOCS of the only tab of both groups leaves one empty group",
      state([["1", ["A"], "A", "editor"], ["2", ["A"], "A", "preview"]], "1"),
      { type: "PRUNE_DOCS", docIds: [] },
      state([["2", [], null, "preview"]], "2"),
    ],
    [
      "PRUNE_DOCS ignores entries that are not identifiers",
      one(["A", "B"], "A"),
      { type: "PRUNE_DOCS", docIds: ["B", 7, null, ""] as unknown as string[] },
      one(["B"], "B"),
    ],
  ])("%s", (_name, before, action, after) => {
    const next = groupsReducer(before, action);
    expect(next).toEqual(after);
    expect(next).not.toBe(before);
  });
});

describe("groupsReducer: actions that change nothing return the same object", () => {
  const two = state([["1", ["A", "B"], "A", "split"], ["2", ["B", "C"], "C", "editor"]], "1");
  it.each<[string, GroupsState, unknown]>([
    ["SPLIT with two groups", two, { type: "SPLIT" }],
    ["CLOSE_GROUP with one group", one(["A"], "A"), { type: "CLOSE_GROUP" }],
    ["CLOSE_GROUP of a missing group", two, { type: "CLOSE_GROUP", id: "3" }],
    ["OPEN_DOC with an empty identifier", two, { type: "OPEN_DOC", docId: "" }],
    ["OPEN_DOC with a non-text identifier", two, { type: "OPEN_DOC", docId: 5 }],
    ["OPEN_DOC into a missing group", two, { type: "OPEN_DOC", docId: "D", groupId: "3" }],
    ["OPEN_DOC of the shown document", two, { type: "OPEN_DOC", docId: "A" }],
    ["CLOSE_DOC of a document the group does not hold", two, { type: "CLOSE_DOC", docId: "C" }],
    ["CLOSE_DOC in a missing group", two, { type: "CLOSE_DOC", docId: "A", groupId: "9" }],
    ["CLOSE_DOC with an empty identifier", two, { type: "CLOSE_DOC", docId: "" }],
    ["ACTIVATE_DOC of a document the group does not hold", two, { type: "ACTIVATE_DOC", docId: "C" }],
    ["ACTIVATE_DOC of the shown document", two, { type: "ACTIVATE_DOC", docId: "C", groupId: "2" }],
    ["FOCUS_GROUP of the focused group", two, { type: "FOCUS_GROUP", groupId: "1" }],
    ["FOCUS_GROUP of a missing group", one([], null), { type: "FOCUS_GROUP", groupId: "2" }],
    ["SET_MODE with an unknown mode", two, { type: "SET_MODE", mode: "both" }],
    ["SET_MODE with the current mode", two, { type: "SET_MODE", mode: "editor", groupId: "2" }],
    ["SET_MODE of a missing group", two, { type: "SET_MODE", mode: "preview", groupId: "3" }],
    ["PRUNE_DOCS with every document present", two, { type: "PRUNE_DOCS", docIds: ["A", "B", "C", "D"] }],
    ["PRUNE_DOCS with a list that is not a list", two, { type: "PRUNE_DOCS", docIds: "A" }],
    ["an unknown action type", two, { type: "RENAME" }],
    ["an action that is not a record", two, null],
  ])("%s", (_name, before, action) => {
    expect(groupsReducer(before, action as GroupsAction)).toBe(before);
  });
});

describe("initial state and the focused group", () => {
  it.each<ViewMode>(["editor", "split", "preview"])("starts with one empty group in mode %s", (mode) => {
    expect(initialGroupsState(mode)).toEqual(one([], null, mode));
  });

  it("a missing focused group is an internal fault", () => {
    const broken = { ...one([], null), focusedGroupId: "2" as GroupId };
    expect(() => findFocusedGroup(broken)).toThrow("Estado de grupos inconsistente: no existe el grupo 2");
  });

  it("states are frozen so no view can change them in place", () => {
    const next = groupsReducer(one([], null), { type: "OPEN_DOC", docId: "A" });
    expect(Object.isFrozen(next) && Object.isFrozen(next.groups) && Object.isFrozen(next.groups[0]?.docIds)).toBe(true);
  });
});
