// A host double for the drafts tests: drafts kept in a map, files in another,
// every call recorded in order.

import { NOT_UTF8_TEXT } from "../host";
import type { DiskCheck, DraftListing, DraftsHost, FileChangeEvent } from "./host";

export interface FakeHost extends DraftsHost {
  drafts: Map<string, string>;
  files: Map<string, string>;
  /** Files stored in Windows-1252: reading them as UTF-8 fails as in the host. */
  windows1252: Set<string>;
  calls: string[];
  skipped: number;
  emit(event: FileChangeEvent): void;
  failSaves: string | null;
  /** How long a save takes to reach the disk, in (fake) timer time. */
  saveDelayMs: number;
}

function hash(text: string): string {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
  return h.toString(16).padStart(16, "0");
}

let clock = 1;

export function createFakeHost(): FakeHost {
  const drafts = new Map<string, string>();
  const files = new Map<string, string>();
  const windows1252 = new Set<string>();
  const mtimes = new Map<string, number>();
  const calls: string[] = [];
  let listener: ((event: FileChangeEvent) => void) | null = null;
  const version = (path: string): string | null => {
    const text = files.get(path);
    if (text === undefined) return null;
    if (!mtimes.has(path)) mtimes.set(path, clock++);
    return `${text.length}:${mtimes.get(path)}:${hash(text)}`;
  };
  const host: FakeHost = {
    drafts,
    files,
    windows1252,
    calls,
    skipped: 0,
    failSaves: null,
    saveDelayMs: 0,
    emit(event) {
      listener?.(event);
    },
    async listDrafts(): Promise<DraftListing> {
      calls.push("list");
      return {
        drafts: [...drafts].map(([id, text], i) => ({ id, savedAt: i, draft: JSON.parse(text) as unknown })),
        skipped: host.skipped,
      };
    },
    async saveDraft(id, draft) {
      calls.push(`save ${id}`);
      if (host.saveDelayMs > 0) await new Promise((resolve) => setTimeout(resolve, host.saveDelayMs));
      if (host.failSaves !== null) throw host.failSaves;
      drafts.set(id, draft);
      return null;
    },
    async deleteDraft(id) {
      calls.push(`delete ${id}`);
      drafts.delete(id);
      return null;
    },
    async clearDrafts() {
      calls.push("clear");
      drafts.clear();
      return null;
    },
    async fileVersion(path) {
      return version(path);
    },
    async checkFile(path, held): Promise<DiskCheck> {
      calls.push(`check ${path}`);
      const now = version(path);
      if (held === "") return now === null ? "unchanged" : "changed";
      if (now === null) return "deleted";
      const [a, , b] = held.split(":");
      const [c, , d] = now.split(":");
      return a === c && b === d ? "unchanged" : "changed";
    },
    async watchFile(path) {
      calls.push(`watch ${path}`);
      return null;
    },
    async unwatchFile(path) {
      calls.push(`unwatch ${path}`);
      return null;
    },
    async readFile(path, encoding) {
      const contents = files.get(path);
      if (contents === undefined) throw `no se pudo leer ${path}: No such file or directory (os error 2)`;
      if (windows1252.has(path) && encoding !== "windows-1252") throw `no se pudo abrir ${path}: ${NOT_UTF8_TEXT}`;
      return { path, contents };
    },
    async onFileChanged(callback) {
      listener = callback;
      return async () => {
        listener = null;
      };
    },
  };
  // Writing a file through the double changes its time, like the disk.
  const set = files.set.bind(files);
  files.set = (path: string, text: string) => {
    mtimes.set(path, clock++);
    return set(path, text);
  };
  return host;
}
