// The page's explorer operations, wired to the real host, the page's
// documents and workspace; the question asked before an open file with
// unsaved changes goes to the trash; and the tree following the disk.

import { useEffect, useSyncExternalStore } from "react";
import { documentStore } from "../documents/documentStore";
import * as host from "../host";
import { ConfirmDialog } from "./ConfirmDialog";
import { createEntryOps, TRASH_QUESTION, type EntriesHost, type EntryOps } from "./entries";
import { getWorkspace } from "./pageWorkspace";
import type { Workspace } from "./workspace";

/** Puts text on the clipboard: the clipboard service, else the older copy command. */
async function copyText(text: string): Promise<void> {
  try {
    if (navigator.clipboard?.writeText !== undefined) {
      await navigator.clipboard.writeText(text);
      return;
    }
  } catch {
    // Falls back below.
  }
  const area = document.createElement("textarea");
  area.value = text;
  area.setAttribute("readonly", "");
  area.style.position = "fixed";
  area.style.opacity = "0";
  const focused = document.activeElement as HTMLElement | null;
  document.body.append(area);
  area.select();
  const copied = document.execCommand("copy");
  area.remove();
  focused?.focus();
  if (!copied) throw "el portapapeles no está disponible";
}

export const hostForEntries: EntriesHost = {
  createFile: host.createFile,
  createFolder: host.createFolder,
  renameEntry: host.renameEntry,
  moveEntry: host.moveEntry,
  duplicateEntry: host.duplicateEntry,
  trashEntry: host.trashEntry,
  moveRecents: host.moveRecents,
  revealItem: host.revealItem,
  copyText,
};

// --- The trash question -------------------------------------------------------------

interface PendingTrash {
  readonly name: string;
  readonly answer: (goOn: boolean) => void;
}

let pending: PendingTrash | null = null;
let listeners: Array<() => void> = [];
const notify = () => {
  for (const listener of [...listeners]) listener();
};

export function askTrash(name: string): Promise<boolean> {
  pending?.answer(false);
  return new Promise((resolve) => {
    const entry: PendingTrash = {
      name,
      answer: (goOn) => {
        if (pending !== entry) return;
        pending = null;
        notify();
        resolve(goOn);
      },
    };
    pending = entry;
    notify();
  });
}

const subscribe = (listener: () => void) => {
  listeners = [...listeners, listener];
  return () => {
    listeners = listeners.filter((other) => other !== listener);
  };
};
const getPending = () => pending;

export function trashDescription(name: string): string {
  return (
    `«${name}» está abierto con cambios sin guardar. El archivo irá a la papelera; ` +
    "los cambios no se pierden: siguen abiertos en un documento «Sin título.md»."
  );
}

export function TrashConfirmDialog() {
  const question = useSyncExternalStore(subscribe, getPending, getPending);
  return (
    <ConfirmDialog
      open={question !== null}
      title={TRASH_QUESTION}
      description={trashDescription(question?.name ?? "")}
      confirmLabel="Mover a la papelera"
      onConfirm={() => question?.answer(true)}
      onCancel={() => question?.answer(false)}
    />
  );
}

// --- The page's operations ------------------------------------------------------------

let pageOps: EntryOps | null = null;

export function getEntryOps(): EntryOps {
  pageOps ??= createEntryOps({ host: hostForEntries, documents: documentStore, workspace: getWorkspace(), askTrash });
  return pageOps;
}

/** While mounted, changes on disk below the root reach the tree. */
export function useTreeFollowsDisk(workspace: Workspace = getWorkspace()): void {
  useEffect(() => {
    let stop: (() => Promise<void>) | null = null;
    let unmounted = false;
    host
      .listen<host.TreeChange>(host.TREE_CHANGED_EVENT, (change) => {
        void workspace.refreshFolders(change.root, change.folders);
      })
      .then((unlisten) => {
        if (unmounted) void unlisten();
        else stop = unlisten;
      })
      .catch(() => undefined);
    return () => {
      unmounted = true;
      if (stop !== null) void stop();
    };
  }, [workspace]);
}
