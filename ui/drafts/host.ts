// The host commands behind drafts, session restore and outside changes.

import { invoke, listen, readFile, readFileAs, type FileContents, type Unlisten } from "../host";

export interface StoredDraft {
  id: string;
  savedAt: number;
  draft: unknown;
}

export interface DraftListing {
  drafts: StoredDraft[];
  /** Damaged drafts the host could not read. */
  skipped: number;
}

/** What a save would find on disk, against the version a document holds. */
export type DiskCheck = "unchanged" | "changed" | "deleted";

export interface FileChangeEvent {
  path: string;
  kind: "changed" | "deleted" | "renamed";
  newPath: string | null;
}

export const FILE_CHANGED_EVENT = "plumeta://file-changed";

/** Everything the drafts module asks of the host; tests pass a double. */
export interface DraftsHost {
  listDrafts(): Promise<DraftListing>;
  saveDraft(id: string, draft: string): Promise<null>;
  deleteDraft(id: string): Promise<null>;
  clearDrafts(): Promise<null>;
  /** The file's version text, or null when there is no file. */
  fileVersion(path: string): Promise<string | null>;
  checkFile(path: string, version: string): Promise<DiskCheck>;
  watchFile(path: string): Promise<null>;
  unwatchFile(path: string): Promise<null>;
  /** Reads a file as UTF-8, or in the encoding given. */
  readFile(path: string, encoding?: "windows-1252"): Promise<FileContents>;
  onFileChanged(callback: (event: FileChangeEvent) => void): Promise<Unlisten>;
}

export const draftsHost: DraftsHost = {
  listDrafts: () => invoke<DraftListing>("list_drafts"),
  saveDraft: (id, draft) => invoke<null>("save_draft", { id, draft }),
  deleteDraft: (id) => invoke<null>("delete_draft", { id }),
  clearDrafts: () => invoke<null>("clear_drafts"),
  fileVersion: (path) => invoke<string | null>("file_version", { path }),
  checkFile: (path, version) => invoke<DiskCheck>("check_file", { path, version }),
  watchFile: (path) => invoke<null>("watch_file", { path }),
  unwatchFile: (path) => invoke<null>("unwatch_file", { path }),
  readFile: (path, encoding) => (encoding === undefined ? readFile(path) : readFileAs(path, encoding)),
  onFileChanged: (callback) => listen<FileChangeEvent>(FILE_CHANGED_EVENT, callback),
};
