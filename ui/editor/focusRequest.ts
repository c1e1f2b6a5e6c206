// Asking for the keyboard focus to go into a document's editor once it is on
// screen (after a new document, or a file opened from the keyboard). The
// editor of the focused group takes it: at once when it already shows the
// document, else when it is created for it. A request nobody takes soon (a
// group that shows only the preview) lapses, so that no editor grabs the
// focus much later.

/** How long a request waits for its editor. */
export const FOCUS_REQUEST_MS = 2000;

type Taker = (docId: string) => boolean;

let pending: { docId: string; until: number } | null = null;
let takers: readonly Taker[] = [];

/** Puts the focus into the editor of `docId` in the focused group, now or once it exists. */
export function requestEditorFocus(docId: string): void {
  for (const take of takers) {
    if (take(docId)) {
      pending = null;
      return;
    }
  }
  pending = { docId, until: Date.now() + FOCUS_REQUEST_MS };
}

/** For a new editor: whether a request for its document waits (and takes it). */
export function takeEditorFocusRequest(docId: string): boolean {
  if (pending === null || pending.docId !== docId) return false;
  const live = Date.now() <= pending.until;
  pending = null;
  return live;
}

/** A live editor answering requests; returns the function that stops it. */
export function answerEditorFocusRequests(take: Taker): () => void {
  takers = [...takers, take];
  return () => {
    takers = takers.filter((other) => other !== take);
  };
}
