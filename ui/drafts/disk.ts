// The files of open documents against changes made by other programs:
//  - the version of each document's file (read, or last saved) is kept;
//  - the host watches each file; on a notice the disk is asked again, so a
//    save of our own, or several notices for one change, change nothing;
//  - a clean document whose file changed is reloaded in place; a dirty one
//    keeps the user's text and is marked; a file deleted or moved away marks
//    its document;
//  - before a save overwrites a file, the disk must still hold the version the
//    document holds, otherwise the user is asked first.

import { displayName, isUntitled } from "../documents/paths";
import type { Document, DocumentStore } from "../documents/store";
import type { DraftsHost, FileChangeEvent } from "./host";

export type DiskMark =
  | { kind: "changed" }
  | { kind: "deleted" }
  | { kind: "renamed"; newPath: string | null };

/** How a tab tells of its file's state on disk. */
export function diskMarkNote(mark: DiskMark): { kind: "changed" | "gone"; text: string } {
  switch (mark.kind) {
    case "changed":
      return { kind: "changed", text: "Cambió en el disco" };
    case "deleted":
      return { kind: "gone", text: "Eliminado en el disco" };
    case "renamed":
      return { kind: "gone", text: mark.newPath ? `Movido en el disco a ${mark.newPath}` : "Movido en el disco" };
  }
}

export interface DiskTrackerOptions {
  host: DraftsHost;
  documents: DocumentStore;
  setStatus: (text: string) => void;
  /** Asks whether to overwrite a file that changed on disk; true to overwrite. */
  askOverwrite: (doc: Document) => Promise<boolean>;
  /** Versions already known (restored documents). */
  versions?: ReadonlyMap<string, string | null>;
  /** How long notices for one path are gathered before the disk is asked. */
  settleMs?: number;
}

export interface DiskTracker {
  versionOf(docId: string): string | null;
  markOf(docId: string): DiskMark | undefined;
  /** Every document's mark, as it stands now. */
  marks(): ReadonlyMap<string, DiskMark>;
  subscribe(listener: () => void): () => void;
  /** Before a save of `docId`: true to go on, false when the user kept both versions. */
  confirmSave(docId: string): Promise<boolean>;
  /** Takes a notice from the host (also how tests drive it). */
  notice(event: FileChangeEvent): void;
  /** Resolves once the work started so far is done. */
  idle(): Promise<void>;
  dispose(): void;
}

/** Two version texts name the same content when size and hash agree. */
export function sameContent(a: string | null | undefined, b: string | null | undefined): boolean {
  if (a == null || b == null) return a == null && b == null;
  const [sizeA, , hashA] = a.split(":");
  const [sizeB, , hashB] = b.split(":");
  return sizeA === sizeB && hashA === hashB && hashA !== undefined;
}

export function createDiskTracker(options: DiskTrackerOptions): DiskTracker {
  const { host, documents, setStatus } = options;
  const settleMs = options.settleMs ?? 150;
  const versions = new Map<string, string | null>(options.versions ?? []);
  const marks = new Map<string, DiskMark>();
  const tracked = new Map<string, Document>(); // docId -> document as last seen
  const watched = new Map<string, number>(); // path -> documents holding it
  const pending = new Map<string, Promise<void>>(); // docId -> version being read
  const settling = new Map<string, { timer: ReturnType<typeof setTimeout>; kind: FileChangeEvent }>();
  const reloading = new Set<string>(); // documents being reloaded from disk
  let work: Promise<unknown> = Promise.resolve();
  let listeners: Array<() => void> = [];
  let disposed = false;

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };
  const track = <T,>(p: Promise<T>): Promise<T> => {
    work = Promise.all([work, p.catch(() => undefined)]);
    return p;
  };

  function setMark(docId: string, mark: DiskMark | undefined): void {
    if (mark === undefined) {
      if (!marks.delete(docId)) return;
    } else {
      marks.set(docId, mark);
    }
    notify();
  }

  function refreshVersion(docId: string, path: string): Promise<void> {
    const p = track(
      host.fileVersion(path).then(
        (version) => {
          versions.set(docId, version);
        },
        () => {
          versions.set(docId, null);
        },
      ),
    );
    pending.set(docId, p);
    void p.finally(() => {
      if (pending.get(docId) === p) pending.delete(docId);
    });
    return p;
  }

  function watch(path: string): void {
    const count = watched.get(path) ?? 0;
    watched.set(path, count + 1);
    if (count === 0) void track(host.watchFile(path).catch(() => null));
  }

  function unwatch(path: string): void {
    const count = watched.get(path) ?? 0;
    if (count <= 1) {
      watched.delete(path);
      if (count === 1) void track(host.unwatchFile(path).catch(() => null));
    } else {
      watched.set(path, count - 1);
    }
  }

  function observe(): void {
    if (disposed) return;
    const { docs } = documents.snapshot();
    const present = new Set<string>();
    for (const doc of docs) {
      present.add(doc.id);
      const before = tracked.get(doc.id);
      if (before === doc) continue;
      tracked.set(doc.id, doc);
      if (before !== undefined && before.path !== doc.path) {
        // The file was renamed or moved by the program (or left for the
        // trash): watch it where it is now; its content, and so its
        // version, are the same.
        if (!isUntitled(before.path)) unwatch(before.path);
        if (!isUntitled(doc.path)) watch(doc.path);
        else versions.delete(doc.id);
        setMark(doc.id, undefined);
        continue;
      }
      if (isUntitled(doc.path)) continue;
      if (before === undefined) {
        watch(doc.path);
        if (!versions.has(doc.id)) void refreshVersion(doc.id, doc.path);
      } else if (before.dirty && !doc.dirty) {
        // Saved (or reloaded): the disk holds this document's text now.
        setMark(doc.id, undefined);
        if (!reloading.has(doc.id)) void refreshVersion(doc.id, doc.path);
      }
    }
    for (const [docId, doc] of [...tracked]) {
      if (present.has(docId)) continue;
      tracked.delete(docId);
      versions.delete(docId);
      if (marks.delete(docId)) notify();
      if (!isUntitled(doc.path)) unwatch(doc.path);
    }
  }

  async function settle(path: string, event: FileChangeEvent): Promise<void> {
    const holders = documents.snapshot().docs.filter((d) => d.path === path);
    if (holders.length === 0) return;
    let current: string | null;
    try {
      current = await host.fileVersion(path);
    } catch {
      return;
    }
    for (const held of holders) {
      await pending.get(held.id);
      const doc = documents.snapshot().docs.find((d) => d.id === held.id);
      if (doc === undefined) continue;
      if (current === null) {
        const mark: DiskMark =
          event.kind === "renamed" ? { kind: "renamed", newPath: event.newPath } : { kind: "deleted" };
        setMark(doc.id, mark);
        setStatus(
          mark.kind === "renamed" && mark.newPath
            ? `Movido en el disco: ${path} → ${mark.newPath}`
            : `Eliminado en el disco: ${path}`,
        );
        continue;
      }
      if (sameContent(current, versions.get(doc.id))) {
        // Our own save, or the file came back as it was.
        setMark(doc.id, undefined);
        continue;
      }
      if (doc.dirty) {
        setMark(doc.id, { kind: "changed" });
        setStatus(`Cambió en el disco: ${path}; tus cambios siguen sin guardar`);
        continue;
      }
      try {
        const file = await host.readFile(path, doc.encoding);
        const now = documents.snapshot().docs.find((d) => d.id === doc.id);
        if (now === undefined || now.dirty) continue; // typing began meanwhile: keep it
        reloading.add(doc.id);
        try {
          if (now.contents !== file.contents) {
            documents.updateContents(doc.id, file.contents);
            documents.markClean(doc.id);
          }
        } finally {
          reloading.delete(doc.id);
        }
        versions.set(doc.id, await host.fileVersion(path).catch(() => current));
        setMark(doc.id, undefined);
        setStatus(`Recargado desde el disco: ${path}`);
      } catch (reason) {
        setMark(doc.id, { kind: "changed" });
        setStatus(`Cambió en el disco: ${path}; no se pudo recargar: ${String(reason)}`);
      }
    }
  }

  function notice(event: FileChangeEvent): void {
    if (disposed || !watched.has(event.path)) return;
    const previous = settling.get(event.path);
    if (previous !== undefined) clearTimeout(previous.timer);
    // A rename seen in the gathering window wins over the change notices around it.
    const kind = previous !== undefined && previous.kind.kind === "renamed" ? previous.kind : event;
    const timer = setTimeout(() => {
      settling.delete(event.path);
      void track(settle(event.path, kind));
    }, settleMs);
    settling.set(event.path, { timer, kind });
  }

  async function confirmSave(docId: string): Promise<boolean> {
    const doc = documents.snapshot().docs.find((d) => d.id === docId);
    if (doc === undefined || isUntitled(doc.path)) return true;
    await pending.get(docId);
    let state: string;
    try {
      state = await host.checkFile(doc.path, versions.get(docId) ?? "");
    } catch {
      return true; // the write itself will report why the file cannot be reached
    }
    if (state !== "changed") return true;
    const overwrite = await options.askOverwrite(doc);
    if (!overwrite) {
      setMark(docId, { kind: "changed" });
      setStatus(`No se guardó ${displayName(doc.path)}: el archivo cambió en el disco`);
    }
    return overwrite;
  }

  const unsubscribe = documents.subscribe(observe);
  observe();
  let unlisten: (() => Promise<void>) | null = null;
  void host
    .onFileChanged(notice)
    .then((stop) => {
      if (disposed) void stop();
      else unlisten = stop;
    })
    .catch(() => undefined);

  return {
    versionOf: (docId) => versions.get(docId) ?? null,
    markOf: (docId) => marks.get(docId),
    marks: () => new Map(marks),
    subscribe(listener) {
      listeners = [...listeners, listener];
      return () => {
        listeners = listeners.filter((l) => l !== listener);
      };
    },
    confirmSave,
    notice,
    async idle() {
      let seen: Promise<unknown>;
      do {
        seen = work;
        await seen;
      } while (seen !== work);
    },
    dispose() {
      disposed = true;
      unsubscribe();
      for (const { timer } of settling.values()) clearTimeout(timer);
      settling.clear();
      if (unlisten) void unlisten();
    },
  };
}
