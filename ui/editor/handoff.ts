// An editor handed on from one document to the one that continues it: saving
// an untitled document closes it and opens the file's document in its place,
// and the person typing should not notice. The closing editor leaves its
// state here; the next editor of the successor takes it up: text, selection,
// undo history, scroll position and keyboard focus.
//
// Kept apart from the editor itself (no CodeMirror here), so that the file
// workflows can announce a successor without loading the editor.

export interface HandedEditor {
  /** The document that takes the editor up. */
  readonly docId: string;
  /** The editor's text when it closed. */
  readonly text: string;
  /** The editor state as CodeMirror serializes it, with its undo history. */
  readonly state: unknown;
  readonly scrollTop: number;
  readonly focused: boolean;
}

let successor: { readonly from: string; readonly to: string } | null = null;
let handed: HandedEditor | null = null;

/** Announces that document `toId` continues document `fromId` (before their views change). */
export function continueEditor(fromId: string, toId: string): void {
  successor = { from: fromId, to: toId };
}

/** The document that continues `docId`, if one was announced. */
export function successorOf(docId: string): string | null {
  return successor !== null && successor.from === docId ? successor.to : null;
}

/**
 * Leaves a closing editor's state for its successor. Of two editors of the
 * same document (one per group), the focused one wins.
 */
export function leaveEditor(editor: HandedEditor): void {
  if (handed !== null && handed.docId === editor.docId && handed.focused && !editor.focused) return;
  handed = editor;
}

/** Takes up the state left for `docId`, once; null when there is none. */
export function takeEditor(docId: string): HandedEditor | null {
  if (handed === null || handed.docId !== docId) return null;
  const taken = handed;
  handed = null;
  if (successor !== null && successor.to === docId) successor = null;
  return taken;
}
