// Typed client for everything the UI asks of the native host: the file,
// workspace and Office commands, the file and message dialogs, the opener,
// the path service, the files the program was launched with and the host's
// events (the drafts' commands build on `invoke` in ui/drafts/host.ts).
// Nothing else in the UI talks to the transport.
//
// Every call returns a promise; a failure rejects with the host's message as
// a plain string (for example "no se pudo leer notas.md: …").

import { getTransport } from "./transport";

export { hasHost, setTransport } from "./transport";
export type { HostMessage, Transport } from "./transport";

// --- Records crossing the bridge ------------------------------------------------

export interface FileContents {
  path: string;
  contents: string;
}

export interface TreeNode {
  name: string;
  path: string;
  isDir: boolean;
  children: TreeNode[];
}

export interface RecentFile {
  path: string;
  name: string;
  openedAt: number;
}

export type OfficeFormat = "doc" | "docx" | "odt";

// --- The request primitive --------------------------------------------------------

function failureText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === "object" && "message" in reason) return String(reason.message);
  return String(reason);
}

/** Sends one request to the host; rejects with the failure message string. */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  let text: string;
  try {
    text = await getTransport()({ cmd, args });
  } catch (reason) {
    throw failureText(reason);
  }
  return JSON.parse(text) as T;
}

// --- Host commands ------------------------------------------------------------------

export const readFile = (path: string) => invoke<FileContents>("read_file", { path });
export const writeFile = (path: string, contents: string) => invoke<null>("write_file", { path, contents });
/** A file's text in an encoding other than UTF-8. */
export type TextEncoding = "utf-8" | "windows-1252";
export const readFileAs = (path: string, encoding: TextEncoding) =>
  invoke<FileContents>("read_file_as", { path, encoding });
export const writeFileAs = (path: string, contents: string, encoding: TextEncoding) =>
  invoke<null>("write_file_as", { path, contents, encoding });
/** The end of the host's message when a file read as UTF-8 is not UTF-8. */
export const NOT_UTF8_TEXT = "el archivo no está en UTF-8";
export const isNotUtf8Failure = (reason: unknown): boolean =>
  typeof reason === "string" && reason.endsWith(`: ${NOT_UTF8_TEXT}`);
export const listTree = (root: string) => invoke<TreeNode[]>("list_tree", { root });
export const getWorkspace = () => invoke<string | null>("get_workspace");
export const setWorkspace = (root: string) => invoke<null>("set_workspace", { root });
export const getRecents = () => invoke<RecentFile[]>("get_recents");
export const pushRecent = (path: string) => invoke<RecentFile[]>("push_recent", { path });
// The explorer's file operations inside the workspace root; each answers the
// entry's new path (trashEntry: null).
export const createFile = (root: string, folder: string, name: string) =>
  invoke<string>("create_file", { root, folder, name });
export const createFolder = (root: string, folder: string, name: string) =>
  invoke<string>("create_folder", { root, folder, name });
export const renameEntry = (root: string, path: string, name: string) =>
  invoke<string>("rename_entry", { root, path, name });
export const moveEntry = (root: string, path: string, folder: string) =>
  invoke<string>("move_entry", { root, path, folder });
export const duplicateEntry = (root: string, path: string) => invoke<string>("duplicate_entry", { root, path });
export const trashEntry = (root: string, path: string) => invoke<null>("trash_entry", { root, path });
/** The recent files after the file or folder `from` became `to`. */
export const moveRecents = (from: string, to: string) => invoke<RecentFile[]>("move_recents", { from, to });
/** A folder's own entries (subfolders without their children). */
export const listFolder = (root: string, folder: string) => invoke<TreeNode[]>("list_folder", { root, folder });
/** A folder's entries with everything below them. */
export const listSubtree = (root: string, folder: string) => invoke<TreeNode[]>("list_subtree", { root, folder });
export const watchRoot = (root: string) => invoke<null>("watch_root", { root });
export const unwatchRoot = () => invoke<null>("unwatch_root");
/** The host event that says folders below the root changed on disk. */
export const TREE_CHANGED_EVENT = "plumeta://tree-changed";
export interface TreeChange {
  root: string;
  /** The folders to list again, or null for the whole root. */
  folders: string[] | null;
}
export const convertToOffice = (html: string, format: string, target: string) =>
  invoke<string>("convert_to_office", { html, format, target });

// --- File and message dialogs ---------------------------------------------------

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions extends OpenDialogOptions {
  /** Proposed file name, or a full path whose folder the dialog starts in. */
  defaultPath?: string;
}

export type MessageKind = "info" | "warning" | "error";

/** Picks one existing file; null when cancelled. */
export const openFileDialog = (options: OpenDialogOptions = {}) =>
  invoke<string | null>("dialog:open", { ...options, directory: false });

/** Picks a folder; null when cancelled. */
export const pickFolderDialog = (options: { title?: string } = {}) =>
  invoke<string | null>("dialog:open", { ...options, directory: true });

/** Picks a path to save to; null when cancelled. */
export const saveFileDialog = (options: SaveDialogOptions = {}) => invoke<string | null>("dialog:save", { ...options });

/** Shows a message and resolves once it has been dismissed. */
export async function messageDialog(message: string, options: { title?: string; kind?: MessageKind } = {}) {
  await invoke<null>("dialog:message", { message, ...options });
}

// --- Opener ---------------------------------------------------------------------

/** Opens an http(s), mailto or tel address with the system's default handler. */
export async function openUrl(url: string): Promise<void> {
  await invoke<null>("opener:open_url", { url });
}

/** Opens a file written by the print flow (an .html file in the temporary directory). */
export async function openPath(path: string): Promise<void> {
  await invoke<null>("opener:open_path", { path });
}

/** Shows the item in the system's file manager. */
export async function revealItem(path: string): Promise<void> {
  await invoke<null>("opener:reveal_item", { path });
}

// --- Paths ----------------------------------------------------------------------

export const tempDir = () => invoke<string>("path:temp_dir");
export const join = (...paths: string[]) => invoke<string>("path:join", { paths });

// --- Files handed to the program from outside ---------------------------------

/** The host event that says files from the command line or a later launch are waiting. */
export const OPEN_FILES_EVENT = "plumeta://open-files";
/** The waiting files, in the order they were given; the host forgets them. */
export const takeLaunchPaths = () => invoke<string[]>("launch:take_paths");

// --- Host events ------------------------------------------------------------------

export type EventCallback<T> = (payload: T) => void;
export type Unlisten = () => Promise<void>;

interface EventRegistry {
  dispatch(event: string, payload: unknown): void;
}

declare global {
  interface Window {
    __PLUMETA_EVENTS__?: EventRegistry;
  }
}

const listeners = new Map<number, { event: string; callback: EventCallback<unknown> }>();

const registry: EventRegistry = {
  dispatch(event, payload) {
    for (const entry of [...listeners.values()]) {
      if (entry.event === event) entry.callback(payload);
    }
  },
};

/**
 * Listens to a host event ("plumeta://menu"). Resolves, once the host has
 * registered the listener, with the operation that stops listening.
 */
export async function listen<T>(event: string, callback: EventCallback<T>): Promise<Unlisten> {
  if (typeof window !== "undefined") window.__PLUMETA_EVENTS__ = registry;
  const id = await invoke<number>("event:listen", { event });
  listeners.set(id, { event, callback: callback as EventCallback<unknown> });
  let stopped = false;
  return async () => {
    if (stopped) return;
    stopped = true;
    listeners.delete(id);
    await invoke<null>("event:unlisten", { id });
  };
}
