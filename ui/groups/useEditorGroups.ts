// The editing area's view of the groups: the page's one groups store, created
// on first use with the `defaultView` setting of that moment, and the hook
// that hands its state and operations to views.

import { useCallback, useMemo, useSyncExternalStore } from "react";
import type { Document } from "../documents/store";
import { documentStore } from "../documents/documentStore";
import { getSettings } from "../settings/settings";
import { createEditorGroups, docForGroup, findFocusedGroup, type EditorGroupsStore } from "./editorGroups";
import type { EditorGroup, GroupId, GroupsAction, ViewMode } from "./groups";

let pageGroups: EditorGroupsStore | null = null;

export function getEditorGroups(): EditorGroupsStore {
  if (pageGroups === null) pageGroups = createEditorGroups(documentStore, getSettings().defaultView);
  return pageGroups;
}

export interface EditorGroupsApi {
  readonly groups: readonly EditorGroup[];
  readonly focusedGroupId: GroupId;
  readonly focusedGroup: EditorGroup;
  readonly focusedDoc: Document | null;
  readonly docFor: (group: EditorGroup) => Document | null;
  readonly dispatch: (action: GroupsAction) => void;
  readonly split: () => void;
  readonly focusGroup: (groupId: string) => void;
  readonly closeGroup: (groupId: string) => void;
  readonly setMode: (groupId: string, mode: ViewMode) => void;
}

export function useEditorGroups(store: EditorGroupsStore = getEditorGroups()): EditorGroupsApi {
  const state = useSyncExternalStore(store.subscribe, store.getState, store.getState);
  const { documents } = store;
  const { docs } = useSyncExternalStore(documents.subscribe, documents.snapshot, documents.snapshot);
  const { dispatch } = store;

  const docFor = useCallback((group: EditorGroup) => docForGroup(docs, group), [docs]);
  const split = useCallback(() => dispatch({ type: "SPLIT" }), [dispatch]);
  const focusGroup = useCallback((groupId: string) => dispatch({ type: "FOCUS_GROUP", groupId }), [dispatch]);
  const closeGroup = useCallback((id: string) => dispatch({ type: "CLOSE_GROUP", id }), [dispatch]);
  const setMode = useCallback(
    (groupId: string, mode: ViewMode) => dispatch({ type: "SET_MODE", mode, groupId }),
    [dispatch],
  );

  const focusedGroup = findFocusedGroup(state);
  const focusedDoc = docFor(focusedGroup);

  return useMemo(
    () => ({
      groups: state.groups,
      focusedGroupId: state.focusedGroupId,
      focusedGroup,
      focusedDoc,
      docFor,
      dispatch,
      split,
      focusGroup,
      closeGroup,
      setMode,
    }),
    [state, focusedGroup, focusedDoc, docFor, dispatch, split, focusGroup, closeGroup, setMode],
  );
}
