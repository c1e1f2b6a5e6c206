// Editor groups: one or two side-by-side groups of tabs, each showing one
// document in its own view mode. The state changes only through
// `groupsReducer`, which returns the very same object when nothing changes.

import type { ViewMode } from "../settings/settings";

export type { ViewMode };
export type GroupId = "1" | "2";

export interface EditorGroup {
  readonly id: GroupId;
  readonly docIds: readonly string[];
  readonly activeDocId: string | null;
  readonly mode: ViewMode;
}

export interface GroupsState {
  readonly groups: readonly EditorGroup[];
  readonly focusedGroupId: GroupId;
}

export type GroupsAction =
  | { readonly type: "SPLIT" }
  | { readonly type: "CLOSE_GROUP"; readonly id?: string }
  | { readonly type: "OPEN_DOC"; readonly docId: string; readonly groupId?: string }
  | { readonly type: "CLOSE_DOC"; readonly docId: string; readonly groupId?: string }
  | { readonly type: "ACTIVATE_DOC"; readonly docId: string; readonly groupId?: string }
  | { readonly type: "FOCUS_GROUP"; readonly groupId: string }
  | { readonly type: "SET_MODE"; readonly mode: string; readonly groupId?: string }
  | { readonly type: "PRUNE_DOCS"; readonly docIds: readonly string[] };

const GROUP_IDS: readonly GroupId[] = ["1", "2"];
const MODES: readonly string[] = ["editor", "split", "preview"];

export function initialGroupsState(defaultView: ViewMode): GroupsState {
  return freezeState([group("1", [], null, defaultView)], "1");
}

function group(id: GroupId, docIds: readonly string[], activeDocId: string | null, mode: ViewMode): EditorGroup {
  return Object.freeze({ id, docIds: Object.freeze([...docIds]), activeDocId, mode });
}

function freezeState(groups: readonly EditorGroup[], focusedGroupId: GroupId): GroupsState {
  return Object.freeze({ groups: Object.freeze([...groups]), focusedGroupId });
}

/** The focused group; its absence is an internal fault. */
export function findFocusedGroup(state: GroupsState): EditorGroup {
  const focused = state.groups.find((g) => g.id === state.focusedGroupId);
  if (focused === undefined) {
    throw new Error(`Estado de grupos inconsistente: no existe el grupo ${state.focusedGroupId}`);
  }
  return focused;
}

const isValidDocId = (docId: unknown): docId is string => typeof docId === "string" && docId !== "";

/** The index of the action's target group: the named one, else the focused one; -1 when missing. */
function targetIndex(state: GroupsState, groupId: unknown): number {
  const id = groupId === undefined ? state.focusedGroupId : groupId;
  return state.groups.findIndex((g) => g.id === id);
}

function replaceGroup(state: GroupsState, index: number, next: EditorGroup): GroupsState {
  const groups = state.groups.slice();
  groups[index] = next;
  return freezeState(groups, state.focusedGroupId);
}

function split(state: GroupsState): GroupsState {
  if (state.groups.length >= 2) return state;
  const id = GROUP_IDS.find((candidate) => !state.groups.some((g) => g.id === candidate));
  if (id === undefined) return state;
  return freezeState([...state.groups, group(id, [], null, "editor")], id);
}

function closeGroup(state: GroupsState, id: unknown): GroupsState {
  if (state.groups.length < 2) return state;
  const index = state.groups.findIndex((g) => g.id === (id === undefined ? state.focusedGroupId : id));
  const closed = state.groups[index];
  const kept = state.groups[1 - index];
  if (closed === undefined || kept === undefined) return state;
  const docIds = [...kept.docIds, ...closed.docIds.filter((docId) => !kept.docIds.includes(docId))];
  const activeDocId = kept.activeDocId ?? docIds[0] ?? null;
  return freezeState([group(kept.id, docIds, activeDocId, kept.mode)], kept.id);
}

function openDoc(state: GroupsState, docId: unknown, groupId: unknown): GroupsState {
  if (!isValidDocId(docId)) return state;
  const index = targetIndex(state, groupId);
  const target = state.groups[index];
  if (target === undefined || target.activeDocId === docId) return state;
  const docIds = target.docIds.includes(docId) ? target.docIds : [...target.docIds, docId];
  return replaceGroup(state, index, group(target.id, docIds, docId, target.mode));
}

function closeDoc(state: GroupsState, docId: unknown, groupId: unknown): GroupsState {
  if (!isValidDocId(docId)) return state;
  const index = targetIndex(state, groupId);
  const target = state.groups[index];
  if (target === undefined) return state;
  const position = target.docIds.indexOf(docId);
  if (position < 0) return state;

  if (target.docIds.length === 1) {
    const other = state.groups[1 - index];
    if (state.groups.length === 2 && other !== undefined) {
      return freezeState([other], other.id);
    }
    return replaceGroup(state, index, group(target.id, [], null, target.mode));
  }

  const docIds = target.docIds.filter((_, i) => i !== position);
  let activeDocId = target.activeDocId;
  if (activeDocId === docId) {
    // The tab before it; for the first tab, the one that followed it.
    activeDocId = position > 0 ? (target.docIds[position - 1] ?? null) : (target.docIds[1] ?? null);
  }
  return replaceGroup(state, index, group(target.id, docIds, activeDocId, target.mode));
}

function activateDoc(state: GroupsState, docId: unknown, groupId: unknown): GroupsState {
  if (!isValidDocId(docId)) return state;
  const index = targetIndex(state, groupId);
  const target = state.groups[index];
  if (target === undefined || target.activeDocId === docId || !target.docIds.includes(docId)) return state;
  return replaceGroup(state, index, group(target.id, target.docIds, docId, target.mode));
}

function focusGroup(state: GroupsState, groupId: unknown): GroupsState {
  if (groupId === state.focusedGroupId) return state;
  const found = state.groups.find((g) => g.id === groupId);
  return found === undefined ? state : freezeState(state.groups, found.id);
}

function setMode(state: GroupsState, mode: unknown, groupId: unknown): GroupsState {
  if (typeof mode !== "string" || !MODES.includes(mode)) return state;
  const index = targetIndex(state, groupId);
  const target = state.groups[index];
  if (target === undefined || target.mode === mode) return state;
  return replaceGroup(state, index, group(target.id, target.docIds, target.activeDocId, mode as ViewMode));
}

function pruneDocs(state: GroupsState, docIds: unknown): GroupsState {
  if (!Array.isArray(docIds)) return state;
  const existing = new Set(docIds.filter(isValidDocId));
  const stale: { groupId: GroupId; docId: string }[] = [];
  for (const g of state.groups) {
    for (const docId of g.docIds) {
      if (!existing.has(docId)) stale.push({ groupId: g.id, docId });
    }
  }
  let next = state;
  for (const { groupId, docId } of stale) {
    // A group removed by an earlier step is missing here, so closeDoc skips it.
    next = closeDoc(next, docId, groupId);
  }
  return next;
}

export function groupsReducer(state: GroupsState, action: GroupsAction): GroupsState {
  if (typeof action !== "object" || action === null) return state;
  const a = action as unknown as Record<string, unknown>;
  switch (a.type) {
    case "SPLIT":
      return split(state);
    case "CLOSE_GROUP":
      return closeGroup(state, a.id);
    case "OPEN_DOC":
      return openDoc(state, a.docId, a.groupId);
    case "CLOSE_DOC":
      return closeDoc(state, a.docId, a.groupId);
    case "ACTIVATE_DOC":
      return activateDoc(state, a.docId, a.groupId);
    case "FOCUS_GROUP":
      return focusGroup(state, a.groupId);
    case "SET_MODE":
      return setMode(state, a.mode, a.groupId);
    case "PRUNE_DOCS":
      return pruneDocs(state, a.docIds);
    default:
      return state;
  }
}
