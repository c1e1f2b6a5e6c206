// The drafts session of the page, for the shell: started once when the UI
// mounts (restoring what a previous run or a crashed web view left), with the
// overwrite question as an element to render and the operations the file
// workflows call.

import { useCallback, useEffect, useState, useSyncExternalStore, type ReactElement } from "react";
import { displayName } from "../documents/paths";
import { documentStore } from "../documents/documentStore";
import type { Document } from "../documents/store";
import { getEditorGroups } from "../groups/useEditorGroups";
import { hasHost } from "../host";
import { diskMarkNote, type DiskMark } from "./disk";
import { draftsHost } from "./host";
import { OverwriteDialog } from "./OverwriteDialog";
import { startDraftSession, type DraftSession } from "./session";

interface Question {
  name: string;
  answer: (overwrite: boolean) => void;
}

let question: Question | null = null;
let questionListeners: Array<() => void> = [];
const setQuestion = (next: Question | null) => {
  question = next;
  for (const listener of [...questionListeners]) listener();
};
const subscribeQuestion = (listener: () => void) => {
  questionListeners = [...questionListeners, listener];
  return () => {
    questionListeners = questionListeners.filter((l) => l !== listener);
  };
};

function askOverwrite(doc: Document): Promise<boolean> {
  return new Promise((resolve) => {
    question?.answer(false);
    setQuestion({
      name: displayName(doc.path),
      answer: (overwrite) => {
        setQuestion(null);
        resolve(overwrite);
      },
    });
  });
}

let statusSink: (text: string) => void = () => undefined;
let session: Promise<DraftSession> | null = null;

/** Starts the page's drafts session once; later calls get the same one. */
export function pageDraftSession(): Promise<DraftSession> {
  if (session === null) {
    session = startDraftSession({
      host: draftsHost,
      documents: documentStore,
      groups: getEditorGroups(),
      setStatus: (text) => statusSink(text),
      askOverwrite,
    });
  }
  return session;
}

// Without a host (the UI alone in a browser or under test) there is nothing to keep drafts in.
const hostPresent = hasHost;

/** Before a save overwrites a file: false when the user kept both versions. */
export async function confirmSave(docId: string): Promise<boolean> {
  if (!hostPresent()) return true;
  return (await pageDraftSession()).disk.confirmSave(docId);
}

/** The user closes without saving: every draft goes. */
export async function discardAllDrafts(): Promise<void> {
  if (!hostPresent()) return;
  await (await pageDraftSession()).discardAll();
}

export interface DraftSessionView {
  /** The overwrite question, to render anywhere in the tree. */
  dialog: ReactElement;
  /** How the file of a document stands on disk, when it is not as read. */
  diskMark: (docId: string) => DiskMark | undefined;
  /** The same for the tabs, by document id; a new map whenever a mark changes. */
  tabNotes: ReadonlyMap<string, { kind: "changed" | "gone"; text: string }>;
}

const NO_NOTES: ReadonlyMap<string, { kind: "changed" | "gone"; text: string }> = new Map();

export function useDraftSession(setStatus: (text: string) => void): DraftSessionView {
  statusSink = setStatus;
  const current = useSyncExternalStore(subscribeQuestion, () => question, () => question);
  const [tracker, setTracker] = useState<DraftSession | null>(null);
  const [tabNotes, setTabNotes] = useState(NO_NOTES);

  useEffect(() => {
    if (!hostPresent()) return;
    let unsubscribe: (() => void) | null = null;
    let live = true;
    void pageDraftSession().then((s) => {
      // Tells whoever watches the page (the fault trials) that restoring is over.
      document.documentElement.dataset.drafts = "ready";
      document.documentElement.dataset.draftsRestored = String(s.restore?.restored ?? 0);
      if (!live) return;
      setTracker(s);
      unsubscribe = s.disk.subscribe(() => {
        const notes = new Map<string, { kind: "changed" | "gone"; text: string }>();
        for (const [docId, mark] of s.disk.marks()) notes.set(docId, diskMarkNote(mark));
        setTabNotes(notes);
      });
    });
    return () => {
      live = false;
      unsubscribe?.();
    };
  }, []);

  const diskMark = useCallback((docId: string) => tracker?.disk.markOf(docId), [tracker]);
  const dialog = (
    <OverwriteDialog
      name={current?.name ?? null}
      onOverwrite={() => current?.answer(true)}
      onCancel={() => current?.answer(false)}
    />
  );
  return { dialog, diskMark, tabNotes };
}
