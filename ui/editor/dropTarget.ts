// Where pasted or dropped pictures and notes go. Kept apart from the editor's
// own handlers so that the application can set it at start without loading
// the editor.

import type { EditorView } from "@codemirror/view";

export interface EditorDrop {
  docId: string;
  /** Image files, in the order given. */
  images: File[];
  /** Paths of dropped Markdown files (from the file manager's list of addresses). */
  notes: string[];
  /** Where in the text the pictures go. */
  at: number;
  view: EditorView;
}

type DropTarget = (drop: EditorDrop) => void;
let target: DropTarget | null = null;

/** Sets what pasted or dropped pictures and notes lead to; null stops taking them. */
export function setEditorDropTarget(next: DropTarget | null): void {
  target = next;
}

export function editorDropTarget(): DropTarget | null {
  return target;
}
