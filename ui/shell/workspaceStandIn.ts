// Stand-in for the file workflows until they exist: new documents, closing
// without a question, and the status text. Same shape as the real hook.

import { useCallback, useMemo, useState } from "react";
import { activateDocument, closeDocument, openDocument, snapshot } from "../documents/documentStore";
import { untitledPath } from "../documents/paths";
import type { EditorGroupsApi } from "../groups/useEditorGroups";

export interface TreeNodeStandIn {
  readonly name: string;
  readonly path: string;
  readonly isDir: boolean;
  readonly children?: readonly TreeNodeStandIn[];
}

export interface RecentFileStandIn {
  readonly path: string;
  readonly name: string;
  readonly openedAt: number;
}

export interface PendingClose {
  readonly docId: string;
  readonly name: string;
}

export interface Workspace {
  readonly root: string | null;
  readonly tree: readonly TreeNodeStandIn[];
  readonly recents: readonly RecentFileStandIn[];
  readonly status: string;
  readonly setStatus: (text: string) => void;
  readonly handleChooseRoot: () => void;
  readonly handleOpenDialog: () => void;
  readonly openPath: (path: string) => void;
  readonly showDocument: (docId: string) => void;
  readonly handleNewDoc: () => void;
  readonly handleSave: () => void;
  readonly handleCloseDoc: (docId: string) => void;
  readonly handleClose: () => void;
  readonly handleConfirmClose: () => void;
  readonly handleCancelClose: () => void;
  readonly pendingClose: PendingClose | null;
}

const NOTHING = (): void => {};
const NO_NODES: readonly TreeNodeStandIn[] = [];
const NO_RECENTS: readonly RecentFileStandIn[] = [];

export function useWorkspace(groups: EditorGroupsApi): Workspace {
  const [status, setStatus] = useState("Listo");
  const { dispatch, focusedDoc } = groups;
  const focusedId = focusedDoc?.id ?? null;

  const showDocument = useCallback(
    (docId: string) => {
      activateDocument(docId);
      dispatch({ type: "OPEN_DOC", docId });
    },
    [dispatch],
  );
  const openPath = useCallback(
    (path: string) => {
      const open = snapshot().docs.find((doc) => doc.path === path);
      if (open !== undefined) showDocument(open.id);
    },
    [showDocument],
  );
  const handleNewDoc = useCallback(() => {
    openDocument(untitledPath(), "");
  }, []);
  const handleCloseDoc = useCallback((docId: string) => closeDocument(docId), []);
  const handleClose = useCallback(() => {
    if (focusedId !== null) closeDocument(focusedId);
  }, [focusedId]);

  return useMemo(
    () => ({
      root: null,
      tree: NO_NODES,
      recents: NO_RECENTS,
      status,
      setStatus,
      handleChooseRoot: NOTHING,
      handleOpenDialog: NOTHING,
      openPath,
      showDocument,
      handleNewDoc,
      handleSave: NOTHING,
      handleCloseDoc,
      handleClose,
      handleConfirmClose: NOTHING,
      handleCancelClose: NOTHING,
      pendingClose: null,
    }),
    [status, openPath, showDocument, handleNewDoc, handleCloseDoc, handleClose],
  );
}
