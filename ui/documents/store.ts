// The open documents: one immutable snapshot, replaced copy-on-write by each
// operation that changes something. Documents that did not change keep their
// identity, so views can tell what changed by identity alone.

import { detectLineBreak, type LineBreak } from "./lineBreaks";
import { baseName } from "./paths";

export interface SplitLayout {
  readonly editor: number;
  readonly preview: number;
}

export interface ViewState {
  readonly cursor?: number;
  readonly scrollTop?: number;
  readonly line?: number;
  readonly column?: number;
  readonly splitLayout?: SplitLayout;
}

export interface Document {
  readonly id: string;
  readonly path: string;
  readonly name: string;
  readonly contents: string;
  /** The line end of the file as it was read, which every new line gets (LF when absent). */
  readonly lineBreak?: LineBreak;
  /** The file's text encoding when it is not UTF-8; saves write it back in it. */
  readonly encoding?: "windows-1252";
  readonly dirty: boolean;
  readonly viewState: ViewState;
}

export interface DocumentsState {
  readonly docs: readonly Document[];
  readonly activeId: string | null;
}

export interface DocumentStore {
  openDocument(path: string, contents: string, encoding?: "windows-1252"): string;
  closeDocument(id: string): void;
  activateDocument(id: string): void;
  updateContents(id: string, contents: string): void;
  markClean(id: string): void;
  setViewState(id: string, fields: ViewState): void;
  /**
   * The document's file got another path (renamed, moved, or gone and kept
   * as untitled): same document, same text, same place in the text. Nothing
   * changes when another document already has that path.
   */
  changePath(id: string, path: string): void;
  subscribe(listener: () => void): () => void;
  snapshot(): DocumentsState;
}

const EMPTY_STATE: DocumentsState = Object.freeze({ docs: Object.freeze([]), activeId: null });

export function createDocumentStore(): DocumentStore {
  let state: DocumentsState = EMPTY_STATE;
  let nextNumber = 1;
  // Each registration is its own entry, so unsubscribing is exact.
  let listeners: ReadonlyArray<{ readonly call: () => void }> = [];

  /** Every published change carries a new list, even when only `activeId` changed. */
  function publish(docs: readonly Document[], activeId: string | null): void {
    state = Object.freeze({ docs: Object.freeze(docs), activeId });
    const round = listeners;
    for (const entry of round) {
      if (listeners.includes(entry)) entry.call();
    }
  }

  function indexOf(id: string): number {
    return state.docs.findIndex((doc) => doc.id === id);
  }

  function replaceAt(index: number, doc: Document): void {
    const docs = state.docs.slice();
    docs[index] = Object.freeze(doc);
    publish(docs, state.activeId);
  }

  return {
    openDocument(path, contents, encoding) {
      const existing = state.docs.find((doc) => doc.path === path);
      if (existing !== undefined) {
        if (state.activeId !== existing.id) publish(state.docs.slice(), existing.id);
        return existing.id;
      }
      const doc: Document = Object.freeze({
        id: `doc-${nextNumber++}`,
        path,
        name: baseName(path),
        contents,
        lineBreak: detectLineBreak(contents),
        ...(encoding !== undefined ? { encoding } : {}),
        dirty: false,
        viewState: Object.freeze({}),
      });
      publish([...state.docs, doc], doc.id);
      return doc.id;
    },

    closeDocument(id) {
      const index = indexOf(id);
      if (index < 0) return;
      const docs = state.docs.filter((_, i) => i !== index);
      let activeId = state.activeId;
      if (activeId === id) {
        // The one that followed it, else the one before it, else none.
        activeId = (docs[index] ?? docs[index - 1])?.id ?? null;
      }
      publish(docs, activeId);
    },

    activateDocument(id) {
      if (state.activeId === id || indexOf(id) < 0) return;
      publish(state.docs.slice(), id);
    },

    updateContents(id, contents) {
      const index = indexOf(id);
      const doc = state.docs[index];
      if (doc === undefined) return;
      if (doc.dirty && doc.contents === contents) return;
      replaceAt(index, { ...doc, contents, dirty: true });
    },

    markClean(id) {
      const index = indexOf(id);
      const doc = state.docs[index];
      if (doc === undefined || !doc.dirty) return;
      replaceAt(index, { ...doc, dirty: false });
    },

    setViewState(id, fields) {
      const index = indexOf(id);
      const doc = state.docs[index];
      if (doc === undefined) return;
      replaceAt(index, { ...doc, viewState: Object.freeze({ ...doc.viewState, ...fields }) });
    },

    changePath(id, path) {
      const index = indexOf(id);
      const doc = state.docs[index];
      if (doc === undefined || doc.path === path || state.docs.some((other) => other.path === path)) return;
      replaceAt(index, { ...doc, path, name: baseName(path) });
    },

    subscribe(listener) {
      const entry = { call: listener };
      listeners = [...listeners, entry];
      return () => {
        listeners = listeners.filter((other) => other !== entry);
      };
    },

    snapshot() {
      return state;
    },
  };
}

// ---------------------------------------------------------------------------
// Readers of a view state: values that cannot be used count as absent.

const isNonNegativeFinite = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value) && value >= 0;

export function viewCursor(viewState: ViewState | undefined): number | undefined {
  return isNonNegativeFinite(viewState?.cursor) ? viewState.cursor : undefined;
}

export function viewScrollTop(viewState: ViewState | undefined): number | undefined {
  return isNonNegativeFinite(viewState?.scrollTop) ? viewState.scrollTop : undefined;
}

export function viewSplitLayout(viewState: ViewState | undefined): SplitLayout | undefined {
  const layout = viewState?.splitLayout;
  if (typeof layout !== "object" || layout === null) return undefined;
  return Number.isFinite(layout.editor) && Number.isFinite(layout.preview) ? layout : undefined;
}
