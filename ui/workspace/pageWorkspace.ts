// The page's one workspace, wired to the real host, the page's document store
// and editor groups and the `confirmClose` setting, and the hook that hands
// its state and operations to the views.

import { useEffect, useMemo, useSyncExternalStore } from "react";
import { documentStore } from "../documents/documentStore";
import { confirmSave, discardAllDrafts } from "../drafts";
import { continueEditor } from "../editor/handoff";
import { getEditorGroups } from "../groups/useEditorGroups";
import * as host from "../host";
import { getSettings } from "../settings/settings";
import { afterNextPaint } from "./afterNextPaint";
import { askEncoding } from "./EncodingDialog";
import { createWindowCloseGuard, hostForWindowClose, type WindowCloseGuard } from "./windowClose";
import { createWorkspace, type Workspace, type WorkspaceHost, type WorkspaceState } from "./workspace";

export const hostForWorkspace: WorkspaceHost = {
  getWorkspace: host.getWorkspace,
  getRecents: host.getRecents,
  setWorkspace: host.setWorkspace,
  listTree: host.listTree,
  readFile: host.readFile,
  writeFile: host.writeFile,
  readFileAs: host.readFileAs,
  writeFileAs: host.writeFileAs,
  pushRecent: host.pushRecent,
  pickFolder: () => host.pickFolderDialog(),
  pickFile: (filters) => host.openFileDialog({ filters }),
  // A folder given with its final separator makes the dialog start there
  // without proposing a name; without one it starts in the home folder.
  pickSavePath: (filters, folder) =>
    host.saveFileDialog({ title: SAVE_DIALOG_TITLE, filters, ...(folder !== null ? { defaultPath: folder } : {}) }),
  fileVersion: (path) => host.invoke<string | null>("file_version", { path }),
  listFolder: host.listFolder,
  listSubtree: host.listSubtree,
  watchRoot: host.watchRoot,
};

export const SAVE_DIALOG_TITLE = "Guardar como…";

let pageWorkspace: Workspace | null = null;
const loaded = new WeakSet<Workspace>();

export function getWorkspace(): Workspace {
  if (pageWorkspace === null) {
    pageWorkspace = createWorkspace({
      host: hostForWorkspace,
      documents: documentStore,
      groups: getEditorGroups(),
      confirmClose: () => getSettings().confirmClose,
      beforeOverwrite: confirmSave,
      continued: continueEditor,
      afterShown: afterNextPaint,
      askEncoding,
    });
  }
  return pageWorkspace;
}

/** Loads a workspace once for its whole life (the page's: once per page). */
export function startWorkspace(workspace: Workspace = getWorkspace()): void {
  if (loaded.has(workspace)) return;
  loaded.add(workspace);
  void workspace.loadWorkspace();
}

export type WorkspaceApi = WorkspaceState & Omit<Workspace, "getState" | "subscribe" | "loadWorkspace">;

/**
 * The workspace state and operations; re-renders on every change of the
 * state. The first mount loads the workspace.
 */
export function useWorkspace(workspace: Workspace = getWorkspace()): WorkspaceApi {
  const state = useSyncExternalStore(workspace.subscribe, workspace.getState, workspace.getState);
  useEffect(() => startWorkspace(workspace), [workspace]);
  return useMemo(() => {
    const { getState: _getState, subscribe: _subscribe, loadWorkspace: _load, ...operations } = workspace;
    return { ...state, ...operations };
  }, [state, workspace]);
}

let pageWindowClose: WindowCloseGuard | null = null;

export function getWindowCloseGuard(): WindowCloseGuard {
  if (pageWindowClose === null) {
    pageWindowClose = createWindowCloseGuard({
      documents: documentStore,
      confirmClose: () => getSettings().confirmClose,
      host: hostForWindowClose,
      discardDrafts: discardAllDrafts,
      saveAll: () => getWorkspace().saveAllUnsaved(),
    });
  }
  return pageWindowClose;
}

/**
 * The pending window close and its two answers; listens to the host's close
 * requests while mounted.
 */
export function useWindowClose(guard: WindowCloseGuard = getWindowCloseGuard()) {
  const pending = useSyncExternalStore(guard.subscribe, guard.getPending, guard.getPending);
  useEffect(() => {
    let stop: (() => Promise<void>) | null = null;
    let unmounted = false;
    guard
      .start()
      .then((unlisten) => {
        if (unmounted) void unlisten();
        else stop = unlisten;
      })
      .catch(() => undefined);
    return () => {
      unmounted = true;
      if (stop !== null) void stop();
    };
  }, [guard]);
  return {
    pendingWindowClose: pending,
    confirmWindowClose: guard.confirm,
    cancelWindowClose: guard.cancel,
    saveAndCloseWindow: guard.save,
  };
}
