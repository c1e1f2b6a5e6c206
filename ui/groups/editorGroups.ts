// The editor groups of the page, kept in step with the document store: a
// document that the store opens or activates is shown in the focused group,
// and a document that leaves the store leaves every group that held it.

import type { Document, DocumentStore, DocumentsState } from "../documents/store";
import {
  findFocusedGroup,
  groupsReducer,
  initialGroupsState,
  type EditorGroup,
  type GroupsAction,
  type GroupsState,
  type ViewMode,
} from "./groups";

export interface EditorGroupsStore {
  /** The document store these groups follow. */
  readonly documents: DocumentStore;
  getState(): GroupsState;
  subscribe(listener: () => void): () => void;
  dispatch(action: GroupsAction): void;
  /** Stops following the document store. */
  dispose(): void;
}

export function createEditorGroups(store: DocumentStore, defaultView: ViewMode): EditorGroupsStore {
  let state = initialGroupsState(defaultView);
  let listeners: ReadonlyArray<{ readonly call: () => void }> = [];

  function dispatch(action: GroupsAction): void {
    const next = groupsReducer(state, action);
    if (next === state) return;
    state = next;
    const round = listeners;
    for (const entry of round) {
      if (listeners.includes(entry)) entry.call();
    }
  }

  // What the store looked like at the last change we followed.
  // Starts from an empty store, so documents already open are followed at once.
  let seen: DocumentsState = { docs: [], activeId: null };
  let lastActiveId: string | null = null;
  let lastIds: ReadonlySet<string> = new Set();

  function follow(): void {
    const current = store.snapshot();
    const docsChanged = current.docs !== seen.docs;
    const activeChanged = current.activeId !== seen.activeId;
    seen = current;
    if (!docsChanged && !activeChanged) return;

    const ids = current.docs.map((doc) => doc.id);
    if (current.activeId === null) {
      lastActiveId = null;
    } else if (current.activeId !== lastActiveId) {
      // The store chose a neighbour because its active document was closed:
      // the groups keep the tabs their own rule chose.
      const closedCase =
        lastActiveId !== null && !ids.includes(lastActiveId) && lastIds.has(current.activeId);
      lastActiveId = current.activeId;
      if (!closedCase) {
        dispatch({ type: "OPEN_DOC", docId: current.activeId, groupId: state.focusedGroupId });
      }
    }
    lastIds = new Set(ids);

    if (docsChanged) dispatch({ type: "PRUNE_DOCS", docIds: ids });
  }

  const unsubscribe = store.subscribe(follow);
  follow();

  return {
    documents: store,
    getState: () => state,
    subscribe(listener) {
      const entry = { call: listener };
      listeners = [...listeners, entry];
      return () => {
        listeners = listeners.filter((other) => other !== entry);
      };
    },
    dispatch,
    dispose: unsubscribe,
  };
}

/** The document a group shows, looked up in the store's list. */
export function docForGroup(docs: readonly Document[], group: EditorGroup): Document | null {
  if (group.activeDocId === null) return null;
  return docs.find((doc) => doc.id === group.activeDocId) ?? null;
}

export { findFocusedGroup };
