// The handler set that keyboard shortcuts and menu choices act through. It is
// rebuilt on every render and read when an action runs, so it always names
// the current focused document and group.

import type { Dispatch, SetStateAction } from "react";
import type { DocumentViewHandle } from "../editing/viewHandles";

export interface ExportMenuHandle {
  exportHtml(): void;
}

export interface ShellActionHandlers {
  /** The focused group's document view, or null while it shows no document. */
  readonly editor: DocumentViewHandle | null;
  readonly exportMenu: ExportMenuHandle | null;
  readonly handleSave: () => void;
  readonly handleOpenDialog: () => void;
  readonly handleNewDoc: () => void;
  readonly handleClose: () => void;
  readonly split: () => void;
  readonly zoomIn: () => void;
  readonly zoomOut: () => void;
  readonly resetZoom: () => void;
  readonly setPreferencesOpen: Dispatch<SetStateAction<boolean>>;
  readonly setExplorerShown: Dispatch<SetStateAction<boolean>>;
}

export interface HandlerSources extends Omit<ShellActionHandlers, "editor"> {
  /** Read when an action runs, not when the set is built. */
  readonly editorHandle: () => DocumentViewHandle | null;
}

export function buildActionHandlers({ editorHandle, ...rest }: HandlerSources): ShellActionHandlers {
  return {
    ...rest,
    get editor() {
      return editorHandle();
    },
  };
}
