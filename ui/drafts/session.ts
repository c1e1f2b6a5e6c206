// The page's drafts session: restores what a previous run left, then keeps
// drafts and watches the open files until the page goes away.

import type { Document, DocumentStore } from "../documents/store";
import type { EditorGroupsStore } from "../groups/editorGroups";
import { createDiskTracker, type DiskTracker } from "./disk";
import type { DraftsHost } from "./host";
import { restoreSession, type RestoreResult } from "./restore";
import { createDraftWriter, type DraftWriter, type Timers } from "./writer";

export interface DraftSessionOptions {
  host: DraftsHost;
  documents: DocumentStore;
  groups: EditorGroupsStore;
  setStatus: (text: string) => void;
  askOverwrite: (doc: Document) => Promise<boolean>;
  timers?: Timers;
}

export interface DraftSession {
  readonly restore: RestoreResult | null;
  readonly writer: DraftWriter;
  readonly disk: DiskTracker;
  /** Removes every draft: the user chose to close without saving. */
  discardAll(): Promise<void>;
  dispose(): void;
}

export async function startDraftSession(options: DraftSessionOptions): Promise<DraftSession> {
  const { host, documents, groups, setStatus } = options;
  let restore: RestoreResult | null = null;
  try {
    restore = await restoreSession({ host, documents, groups });
  } catch (reason) {
    setStatus(`No se pudieron recuperar los borradores: ${String(reason)}`);
  }

  const disk = createDiskTracker({
    host,
    documents,
    setStatus,
    askOverwrite: options.askOverwrite,
    versions: restore?.versions,
  });
  let reported = false;
  const writer = createDraftWriter({
    host,
    documents,
    groups,
    versionOf: (docId) => disk.versionOf(docId),
    onError: (message) => {
      // Once per page: a full disk must not bury every other status.
      if (reported) return;
      reported = true;
      setStatus(`No se pudo guardar el borrador: ${message}`);
    },
    timers: options.timers,
  });
  if (restore !== null) {
    for (const [docId, draftId] of restore.draftIds) writer.adopt(docId, draftId);
    await writer.flush();
    for (const id of restore.unused) await host.deleteDraft(id).catch(() => null);
    if (restore.status !== null) setStatus(restore.status);
  }

  return {
    restore,
    writer,
    disk,
    async discardAll() {
      writer.dispose();
      await writer.idle();
      await host.clearDrafts();
    },
    dispose() {
      writer.dispose();
      disk.dispose();
    },
  };
}
