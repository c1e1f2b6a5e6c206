// Asking for the keyboard focus to go into a document's editor once it is on
// screen (after a new document, or a file opened from the keyboard). The
// editor of the focused group takes it: at once when it already shows the
// document, else when it is created for it. A request nobody takes soon (a
// group that shows only the preview) lapses, so that no editor grabs the
// focus much later.

/** How long a request waits for its editor. */
export const FOCUS_REQUEST_MS = 2000;

/** What a request asks beside the focus: the line (1-based) to put the cursor on. */
export interface FocusRequest {
  readonly line?: number;
}

type Taker = (docId: string, request: FocusRequest) => boolean;

let pending: { docId: string; until: number; request: FocusRequest } | null = null;
let takers: readonly Taker[] = [];

/**
 * Puts the focus into the editor of `docId` in the focused group, now or
 * once it exists; with a line, the cursor goes to its start, shown on screen.
 */
export function requestEditorFocus(docId: string, request: FocusRequest = {}): void {
  for (const take of takers) {
    if (take(docId, request)) {
      pending = null;
      return;
    }
  }
  pending = { docId, until: Date.now() + FOCUS_REQUEST_MS, request };
}

/** For a new editor: the request waiting for its document, taken; null when none is live. */
export function takeEditorFocusRequest(docId: string): FocusRequest | null {
  if (pending === null || pending.docId !== docId) return null;
  const live = Date.now() <= pending.until;
  const { request } = pending;
  pending = null;
  return live ? request : null;
}

/** A live editor answering requests; returns the function that stops it. */
export function answerEditorFocusRequests(take: Taker): () => void {
  takers = [...takers, take];
  return () => {
    takers = takers.filter((other) => other !== take);
  };
}
