// Keeps a draft on disk for every document with unsaved changes, without
// ever writing per keystroke or making typing wait:
//  - an edit starts a short wait; more edits push it back, but never past
//    MAX_WAIT_MS after the first edit not yet written, so a draft is at most
//    about a second behind what was typed even while typing never pauses.
//    A busy page runs timers late, and a timer set again at every keystroke
//    can be put off for as long as the keystrokes keep coming: so an edit
//    that finds the oldest unwritten one MAX_WAIT_MS old writes at once,
//    whatever became of the timer;
//  - a change of the tabs or groups is written like an edit, so that a crash
//    soon after finds every document's group; a change of where the user is
//    in a document (cursor, scroll) alone is written after a longer wait, or
//    with the next edit;
//  - saving a document or closing it removes its draft at once;
//  - one request at a time goes to the host, in the order they were made, so
//    a removal never overtakes the write it follows; while one is on its way,
//    a newer write or removal of the same draft takes the place of the one
//    still waiting, so a slow disk never makes the drafts fall further behind.

import { isUntitled } from "../documents/paths";
import type { Document, DocumentStore } from "../documents/store";
import type { EditorGroupsStore } from "../groups/editorGroups";
import type { DraftsHost } from "./host";
import { LAYOUT_ID, type DocDraft, type LayoutDraft, type TabRef } from "./records";

export const QUIET_MS = 200;
export const MAX_WAIT_MS = 400;
export const VIEW_WAIT_MS = 3000;

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: Timers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface DraftWriterOptions {
  host: DraftsHost;
  documents: DocumentStore;
  groups: EditorGroupsStore;
  /** The version of a document's file, when known (outside-changes tracking). */
  versionOf?: (docId: string) => string | null;
  /** Called when the host refuses a draft; the message is the host's. */
  onError?: (message: string) => void;
  timers?: Timers;
  now?: () => number;
}

export interface DraftWriter {
  /** Uses `draftId` for the document from now on (a restored draft). */
  adopt(docId: string, draftId: string): void;
  /** The draft identifier of a document, when it has one. */
  draftIdOf(docId: string): string | undefined;
  /** Writes everything pending now; resolves once the host has it. */
  flush(): Promise<void>;
  /** Resolves once every write requested so far has finished. */
  idle(): Promise<void>;
  dispose(): void;
}

let draftCounter = 0;
function newDraftId(now: number): string {
  draftCounter += 1;
  const random = Math.floor(Math.random() * 0x1000000).toString(36);
  return `d${now.toString(36)}-${draftCounter.toString(36)}-${random}`;
}

/** A document's encoding, for its records, when it is not UTF-8. */
const encodingOf = (doc: Document): { encoding?: "windows-1252" } =>
  doc.encoding !== undefined ? { encoding: doc.encoding } : {};

export function createDraftWriter(options: DraftWriterOptions): DraftWriter {
  const { host, documents, groups } = options;
  const timers = options.timers ?? realTimers;
  const now = options.now ?? Date.now;

  const draftIds = new Map<string, string>(); // docId -> draft id
  const written = new Map<string, string>(); // draft id -> JSON last sent
  const writtenDoc = new Map<string, Document>(); // docId -> document as last drafted
  let layoutWritten: string | null = null;
  let tabsWritten: string | null = null; // the layout without view states

  let timer: unknown = null;
  let firstContent: number | null = null; // when the oldest edit not yet written came
  let disposed = false;

  // Requests not yet sent, by draft id, in the order they were first made.
  type Request = { run: () => Promise<unknown>; done: Array<() => void> };
  const waiting = new Map<string, Request>();
  let sending: Promise<void> | null = null;

  const send = async (): Promise<void> => {
    for (let next = waiting.entries().next(); !next.done; next = waiting.entries().next()) {
      const [id, request] = next.value;
      waiting.delete(id);
      try {
        await request.run();
      } catch (reason) {
        options.onError?.(String(reason));
      }
      for (const done of request.done) done();
    }
    sending = null;
  };

  // Resolves once this request, or a newer one for the same draft, is done.
  const enqueue = (id: string, run: () => Promise<unknown>): Promise<void> =>
    new Promise((resolve) => {
      const earlier = waiting.get(id);
      if (earlier !== undefined) {
        earlier.run = run;
        earlier.done.push(resolve);
      } else {
        waiting.set(id, { run, done: [resolve] });
      }
      sending ??= send();
    });

  // Resolves once every request made so far is done.
  const idle = async (): Promise<void> => {
    while (sending !== null) await sending;
  };

  const needsDraft = (doc: Document) => doc.dirty;

  function idFor(docId: string): string {
    let id = draftIds.get(docId);
    if (id === undefined) {
      id = newDraftId(now());
      draftIds.set(docId, id);
    }
    return id;
  }

  function schedule(content: boolean): void {
    if (disposed) return;
    const at = now();
    let due: number;
    if (content) {
      if (firstContent === null) firstContent = at;
      due = Math.min(at + QUIET_MS, firstContent + MAX_WAIT_MS);
      if (due <= at) {
        void flush();
        return;
      }
    } else {
      if (timer !== null) return; // a write is planned already
      due = at + VIEW_WAIT_MS;
    }
    if (timer !== null) timers.clearTimeout(timer);
    timer = timers.setTimeout(() => {
      timer = null;
      void flush();
    }, Math.max(0, due - at));
  }

  function layoutOf(docs: readonly Document[]): LayoutDraft {
    const state = groups.getState();
    const byId = new Map(docs.map((d) => [d.id, d]));
    return {
      kind: "layout",
      focused: state.focusedGroupId,
      groups: state.groups.map((g) => {
        const tabs: TabRef[] = [];
        let active = -1;
        for (const docId of g.docIds) {
          const doc = byId.get(docId);
          if (doc === undefined) continue;
          if (docId === g.activeDocId) active = tabs.length;
          if (needsDraft(doc)) tabs.push({ draft: idFor(docId) });
          else if (isUntitled(doc.path)) tabs.push({ untitled: true });
          else tabs.push({ path: doc.path, viewState: doc.viewState, ...encodingOf(doc) });
        }
        return { id: g.id, mode: g.mode, tabs, active };
      }),
    };
  }

  function draftOf(doc: Document): DocDraft {
    return {
      kind: "doc",
      path: isUntitled(doc.path) ? null : doc.path,
      contents: doc.contents,
      version: options.versionOf?.(doc.id) ?? null,
      viewState: doc.viewState,
      ...encodingOf(doc),
    };
  }

  // Compares the store with what was written and plans what to write.
  function observe(): void {
    if (disposed) return;
    const { docs } = documents.snapshot();
    let contentChange = false;
    let viewChange = false;
    const present = new Set<string>();
    for (const doc of docs) {
      present.add(doc.id);
      const before = writtenDoc.get(doc.id);
      if (before === doc) continue;
      if (needsDraft(doc)) {
        if (before === undefined || before.contents !== doc.contents || !before.dirty || before.path !== doc.path) {
          contentChange = true;
        } else {
          viewChange = true;
        }
      } else if (hasDraftOnDisk(doc.id)) {
        // Saved, or reloaded clean: its draft goes at once.
        removeDraft(doc.id);
      }
    }
    for (const docId of [...draftIds.keys()]) {
      if (!present.has(docId) && hasDraftOnDisk(docId)) removeDraft(docId);
    }
    for (const docId of [...draftIds.keys()]) {
      if (!present.has(docId)) draftIds.delete(docId);
    }
    if (contentChange || tabsChanged()) schedule(true);
    else if (viewChange || layoutChanged()) schedule(false);
  }

  function layoutChanged(): boolean {
    const { docs } = documents.snapshot();
    if (!docs.some(needsDraft)) return layoutWritten !== null;
    return JSON.stringify(layoutOf(docs)) !== layoutWritten;
  }

  function tabsOf(layout: LayoutDraft): string {
    return JSON.stringify(layout, (key, value: unknown) => (key === "viewState" ? undefined : value));
  }

  function tabsChanged(): boolean {
    const { docs } = documents.snapshot();
    if (!docs.some(needsDraft)) return false;
    return tabsOf(layoutOf(docs)) !== tabsWritten;
  }

  function hasDraftOnDisk(docId: string): boolean {
    const id = draftIds.get(docId);
    return id !== undefined && written.has(id);
  }

  function removeDraft(docId: string): void {
    const id = draftIds.get(docId);
    writtenDoc.delete(docId);
    if (id === undefined || !written.has(id)) return;
    written.delete(id);
    void enqueue(id, () => host.deleteDraft(id));
    if (written.size === 0) removeLayout();
  }

  function removeLayout(): void {
    if (layoutWritten === null) return;
    layoutWritten = null;
    tabsWritten = null;
    void enqueue(LAYOUT_ID, () => host.deleteDraft(LAYOUT_ID));
  }

  function flush(): Promise<void> {
    if (timer !== null) {
      timers.clearTimeout(timer);
      timer = null;
    }
    firstContent = null;
    if (disposed) return idle();
    const { docs } = documents.snapshot();
    for (const doc of docs) {
      if (!needsDraft(doc) || writtenDoc.get(doc.id) === doc) continue;
      const id = idFor(doc.id);
      const text = JSON.stringify(draftOf(doc));
      writtenDoc.set(doc.id, doc);
      if (written.get(id) === text) continue;
      written.set(id, text);
      void enqueue(id, () => host.saveDraft(id, text));
    }
    if (docs.some(needsDraft)) {
      const record = layoutOf(docs);
      const layout = JSON.stringify(record);
      if (layout !== layoutWritten) {
        layoutWritten = layout;
        tabsWritten = tabsOf(record);
        void enqueue(LAYOUT_ID, () => host.saveDraft(LAYOUT_ID, layout));
      }
    } else {
      removeLayout();
    }
    return idle();
  }

  const unsubscribeDocs = documents.subscribe(observe);
  const unsubscribeGroups = groups.subscribe(observe);
  observe();

  return {
    adopt(docId, draftId) {
      draftIds.set(docId, draftId);
      const doc = documents.snapshot().docs.find((d) => d.id === docId);
      if (doc !== undefined) {
        // Known to be on disk already under that id.
        written.set(draftId, "");
      }
    },
    draftIdOf: (docId) => draftIds.get(docId),
    flush,
    idle,
    dispose() {
      disposed = true;
      unsubscribeDocs();
      unsubscribeGroups();
      if (timer !== null) timers.clearTimeout(timer);
      timer = null;
    },
  };
}
