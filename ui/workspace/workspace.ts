// The file workflows: the workspace folder, its listing and the recent files,
// opening, creating, saving and closing documents. Every outcome is reported
// by replacing the one status text. The workflows are asynchronous and may
// overlap; each reports its own outcome when it ends.

import type { DocumentStore } from "../documents/store";
import type { Document } from "../documents/store";
import {
  asFolder,
  displayName,
  folderOf,
  isUntitled,
  untitledPath,
  withMarkdownExtension,
} from "../documents/paths";
import type { GroupsAction, GroupsState } from "../groups/groups";
import { findFocusedGroup } from "../groups/groups";
import { childrenOf, newSubfolders, withFolderListing } from "./treeSync";
import { isNotUtf8Failure, type DialogFilter, type FileContents, type RecentFile, type TextEncoding, type TreeNode } from "../host";

export const MARKDOWN_FILTER: DialogFilter = Object.freeze({
  name: "Markdown",
  extensions: Object.freeze(["md", "markdown", "txt"]) as string[],
});

export const READY_STATUS = "Listo";

/** What the workflows ask of the native host; the page passes the real client. */
export interface WorkspaceHost {
  getWorkspace(): Promise<string | null>;
  getRecents(): Promise<RecentFile[]>;
  setWorkspace(root: string): Promise<null>;
  listTree(root: string): Promise<TreeNode[]>;
  readFile(path: string): Promise<FileContents>;
  writeFile(path: string, contents: string): Promise<null>;
  readFileAs(path: string, encoding: TextEncoding): Promise<FileContents>;
  writeFileAs(path: string, contents: string, encoding: TextEncoding): Promise<null>;
  pushRecent(path: string): Promise<RecentFile[]>;
  pickFolder(): Promise<string | null>;
  pickFile(filters: DialogFilter[]): Promise<string | null>;
  /** The save dialog, starting in `folder` (with its final separator) or, without one, the home folder. */
  pickSavePath(filters: DialogFilter[], folder: string | null): Promise<string | null>;
  /** The version text of the file at `path`, or null when there is no file there. */
  fileVersion(path: string): Promise<string | null>;
  /** A folder's own entries, subfolders without their children. */
  listFolder(root: string, folder: string): Promise<TreeNode[]>;
  /** A folder's entries with everything below them. */
  listSubtree(root: string, folder: string): Promise<TreeNode[]>;
  /** Starts watching the root for changes made by other programs (and stops watching any other). */
  watchRoot(root: string): Promise<null>;
}

/** The editor groups as the workflows see them. */
export interface WorkspaceGroups {
  getState(): GroupsState;
  dispatch(action: GroupsAction): void;
}

export interface PendingClose {
  readonly id: string;
  readonly name: string;
}

/** The question asked before a document with unsaved changes is replaced by another text written to its file. */
export interface PendingReplace {
  readonly id: string;
  readonly name: string;
}

/**
 * A path another text is about to be written to, cleared with the user: once
 * the write is done, `commit` makes the document open at that path follow the
 * new text, keeping its unsaved text as an untitled document first.
 */
export interface PathClaim {
  /** `contents` is what was written, or null when it is not text (an Office file). */
  commit(contents: string | null): Promise<{ kept: boolean }>;
}

export interface WorkspaceState {
  readonly root: string | null;
  readonly tree: readonly TreeNode[];
  readonly recents: readonly RecentFile[];
  readonly status: string;
  readonly pendingClose: PendingClose | null;
  readonly pendingReplace: PendingReplace | null;
}

export interface Workspace {
  getState(): WorkspaceState;
  subscribe(listener: () => void): () => void;
  setStatus(text: string): void;
  setRecents(recents: readonly RecentFile[]): void;
  loadWorkspace(): Promise<void>;
  handleChooseRoot(): Promise<void>;
  registerOpen(path: string, contents: string): Promise<string>;
  handleOpenFile(path: string): Promise<void>;
  handleOpenDialog(): Promise<void>;
  openPath(path: string): Promise<void>;
  showDocument(id: string): void;
  handleNewDoc(): void;
  handleSave(): Promise<void>;
  handleCloseDoc(id: string): void;
  handleClose(): void;
  handleConfirmClose(): void;
  handleCancelClose(): void;
  /** The close question's "Guardar": saves the document, then closes it. */
  handleSaveAndClose(): Promise<void>;
  /** Saves every document with unsaved changes, in order; false when one was not saved. */
  saveAllUnsaved(): Promise<boolean>;
  /**
   * Before another text is written to `path`: asks when a document with
   * unsaved changes is open there; null when the user kept it.
   */
  claimPath(path: string, contents: string | null): Promise<PathClaim | null>;
  handleConfirmReplace(): void;
  handleCancelReplace(): void;
  /**
   * Lists the given folders of the root again (null: the whole root) and
   * lays them into the tree; folders already listed keep what lies below
   * them. Refreshes run one after the other.
   */
  refreshFolders(root: string, folders: readonly string[] | null): Promise<void>;
}

export interface WorkspaceDeps {
  host: WorkspaceHost;
  documents: DocumentStore;
  groups: WorkspaceGroups;
  /** The `confirmClose` setting as it is now. */
  confirmClose(): boolean;
  /** Before a save replaces a file: false when the file changed on disk and the user kept both versions. */
  beforeOverwrite?(docId: string): Promise<boolean>;
  /**
   * An untitled document was saved and the file's document takes its place:
   * called before the views change, so that its editor can be handed on.
   */
  continued?(fromId: string, toId: string): void;
  /**
   * Resolves once an opened document is on screen: recording the recent file
   * (a write of workspace.json) and the list and status that follow wait for it.
   */
  afterShown?(): Promise<void>;
  /**
   * A file is not UTF-8: how to open it. "windows-1252" reads it as that and
   * saves it back in it, "utf-8" reads it as that and saves it in UTF-8, null
   * leaves it closed. Without the question such a file is not opened.
   */
  askEncoding?(path: string): Promise<TextEncoding | null>;
}

const INITIAL_STATE: WorkspaceState = Object.freeze({
  root: null,
  tree: Object.freeze([]) as readonly TreeNode[],
  recents: Object.freeze([]) as readonly RecentFile[],
  status: READY_STATUS,
  pendingClose: null,
  pendingReplace: null,
});

/** Said after a replaced document's unsaved text was kept as an untitled document. */
export function keptNote(name: string): string {
  return `los cambios sin guardar de «${name}» siguen abiertos en «Sin título.md»`;
}

/**
 * The folder a document's save and export dialogs start in, with its final
 * separator: the document's own folder, else the workspace root; null for the
 * home folder.
 */
export function saveFolderFor(doc: { readonly path: string } | null, root: string | null): string | null {
  const own = doc === null ? null : folderOf(doc.path);
  if (own !== null) return own;
  return root ? asFolder(root) : null;
}

/** A failure turned into text: the host's message as it is. */
export function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

export function createWorkspace(deps: WorkspaceDeps): Workspace {
  const { host, documents, groups } = deps;
  let state = INITIAL_STATE;
  let listeners: ReadonlyArray<{ readonly call: () => void }> = [];

  function update(fields: Partial<WorkspaceState>): void {
    let changed = false;
    for (const key of Object.keys(fields) as (keyof WorkspaceState)[]) {
      if (fields[key] !== state[key]) changed = true;
    }
    if (!changed) return;
    state = Object.freeze({ ...state, ...fields });
    const round = listeners;
    for (const entry of round) {
      if (listeners.includes(entry)) entry.call();
    }
  }

  const setStatus = (status: string) => update({ status });
  const setRecents = (recents: readonly RecentFile[]) => update({ recents: Object.freeze([...recents]) });
  const setTree = (tree: readonly TreeNode[]) => update({ tree: Object.freeze([...tree]) });

  function focusedDoc() {
    const group = findFocusedGroup(groups.getState());
    if (group.activeDocId === null) return null;
    return documents.snapshot().docs.find((doc) => doc.id === group.activeDocId) ?? null;
  }

  const findByPath = (path: string) => documents.snapshot().docs.find((doc) => doc.path === path) ?? null;
  const findById = (id: string) => documents.snapshot().docs.find((doc) => doc.id === id) ?? null;

  /** Shows an open document in the focused group. */
  function showDocument(id: string): void {
    if (findById(id) === null) return;
    documents.activateDocument(id);
    groups.dispatch({ type: "OPEN_DOC", docId: id });
  }

  async function pushRecent(path: string): Promise<void> {
    try {
      setRecents(await host.pushRecent(path));
    } catch {
      // The recent files stay as they were.
    }
  }

  async function registerOpen(path: string, contents: string, encoding?: "windows-1252"): Promise<string> {
    const id = documents.openDocument(path, contents, encoding);
    // An already open document that was already the store's active one is not
    // shown by the store's change: show it in the focused group here.
    groups.dispatch({ type: "OPEN_DOC", docId: id });
    if (deps.afterShown !== undefined) await deps.afterShown();
    await pushRecent(path);
    return id;
  }

  async function readAndRegister(path: string): Promise<void> {
    let file: FileContents;
    try {
      file = await host.readFile(path);
    } catch (reason) {
      if (!isNotUtf8Failure(reason) || deps.askEncoding === undefined) throw reason;
      await openInOtherEncoding(path, reason as string);
      return;
    }
    await registerOpen(file.path, file.contents);
    setStatus(`Abierto: ${file.path}`);
  }

  /** A file that is not UTF-8, opened as Windows-1252 when the user says so. */
  async function openInOtherEncoding(path: string, failure: string): Promise<void> {
    const choice = await deps.askEncoding!(path);
    if (choice === null) {
      setStatus(`Error al abrir: ${failure}`);
      return;
    }
    const file = await host.readFileAs(path, "windows-1252");
    if (choice === "windows-1252") {
      await registerOpen(file.path, file.contents, "windows-1252");
      setStatus(`Abierto en Windows-1252: ${file.path}`);
      return;
    }
    // Kept as UTF-8 from now on: unsaved until saved so.
    const id = await registerOpen(file.path, file.contents);
    documents.updateContents(id, file.contents);
    setStatus(`Abierto: ${file.path} (se guardará en UTF-8)`);
  }

  /** Writes a document's text in the encoding it was read with. */
  function writeText(id: string, path: string, contents: string): Promise<null> {
    const encoding = findById(id)?.encoding;
    return encoding === undefined ? host.writeFile(path, contents) : host.writeFileAs(path, contents, encoding);
  }

  async function handleOpenFile(path: string): Promise<void> {
    if (isUntitled(path)) return;
    try {
      await readAndRegister(path);
    } catch (reason) {
      setStatus(`Error al abrir: ${errorText(reason)}`);
    }
  }

  async function handleOpenDialog(): Promise<void> {
    try {
      const path = await host.pickFile([MARKDOWN_FILTER]);
      if (path === null || path === undefined || path === "") return;
      await readAndRegister(path);
    } catch (reason) {
      setStatus(`Error al abrir: ${errorText(reason)}`);
    }
  }

  async function openPath(path: string): Promise<void> {
    const open = findByPath(path);
    if (open !== null) {
      showDocument(open.id);
      return;
    }
    await handleOpenFile(path);
  }

  function handleNewDoc(): void {
    documents.openDocument(untitledPath(), "");
  }

  // --- Two documents, one path ----------------------------------------------------

  let replaceAnswer: ((goOn: boolean) => void) | null = null;

  function askReplace(doc: Document): Promise<boolean> {
    // A newer question takes the place of an older one, which counts as cancelled.
    replaceAnswer?.(false);
    return new Promise((resolve) => {
      const answer = (goOn: boolean) => {
        if (replaceAnswer !== answer) return;
        replaceAnswer = null;
        update({ pendingReplace: null });
        resolve(goOn);
      };
      replaceAnswer = answer;
      update({ pendingReplace: Object.freeze({ id: doc.id, name: displayName(doc.path) }) });
    });
  }

  const holderOf = (path: string, exceptId: string | null) =>
    documents.snapshot().docs.find((doc) => doc.path === path && doc.id !== exceptId) ?? null;

  const wouldLose = (doc: Document, contents: string | null) => doc.dirty && doc.contents !== contents;

  /**
   * Keeps the unsaved text of a document whose file was just given another
   * text as a new untitled document, with its place in the text; the focused
   * group goes on showing what it showed.
   */
  function keepAsUntitled(doc: Document): void {
    const shown = focusedDoc();
    const copyId = documents.openDocument(untitledPath(), doc.contents);
    documents.updateContents(copyId, doc.contents);
    documents.setViewState(copyId, doc.viewState);
    if (shown !== null && findById(shown.id) !== null) showDocument(shown.id);
  }

  async function claim(path: string, contents: string | null, exceptId: string | null): Promise<PathClaim | null> {
    const holder = holderOf(path, exceptId);
    if (holder !== null && wouldLose(holder, contents) && !(await askReplace(holder))) return null;
    return {
      async commit(written) {
        // Looked up again: the document may have been opened, edited or closed meanwhile.
        const now = holderOf(path, exceptId);
        if (now === null) return { kept: false };
        const kept = wouldLose(now, written);
        if (kept) keepAsUntitled(now);
        let text = written;
        if (text === null) {
          try {
            text = (await host.readFile(path)).contents;
          } catch {
            // Not text: the document's file is gone as it knew it.
            documents.closeDocument(now.id);
            return { kept };
          }
        }
        const latest = findById(now.id);
        if (latest === null) return { kept };
        if (latest.contents !== text) documents.updateContents(now.id, text);
        documents.markClean(now.id);
        return { kept };
      },
    };
  }

  function handleConfirmReplace(): void {
    replaceAnswer?.(true);
  }

  function handleCancelReplace(): void {
    replaceAnswer?.(false);
  }

  // --- Saving ------------------------------------------------------------------------


  async function saveToFile(id: string, path: string, contents: string): Promise<string | null> {
    if (deps.beforeOverwrite !== undefined && !(await deps.beforeOverwrite(id))) return null;
    await writeText(id, path, contents);
    // Edits made while the file was written keep the document dirty: it is
    // clean only when its contents are what the file now holds.
    const doc = findById(id);
    if (doc !== null && doc.contents === contents) documents.markClean(id);
    setStatus(`Guardado: ${path}`);
    return id;
  }

  /** The path to save an untitled document to, with ".md" added to a bare name; null when cancelled. */
  async function chooseSavePath(docPath: string): Promise<string | null> {
    let folder = saveFolderFor({ path: docPath }, state.root);
    for (;;) {
      const chosen = await host.pickSavePath([MARKDOWN_FILTER], folder);
      if (chosen === null || chosen === undefined || chosen === "") return null;
      const path = withMarkdownExtension(chosen);
      if (path === chosen) return path;
      // The dialog asked about the name as typed: a file already there under
      // the full name is asked about again, by the dialog, under that name.
      if ((await host.fileVersion(path).catch(() => null)) === null) return path;
      folder = path;
    }
  }

  async function saveUntitled(id: string, contents: string): Promise<string | null> {
    const untitledPathNow = findById(id)?.path ?? "";
    const path = await chooseSavePath(untitledPathNow);
    if (path === null) return null;
    const claimed = await claim(path, contents, id);
    if (claimed === null) return null;
    await host.writeFile(path, contents);
    const { kept } = await claimed.commit(contents);

    // What the untitled document holds now: edits typed during the write
    // move over to the file's document instead of being dropped with it.
    const untitled = findById(id);
    const latest = untitled?.contents ?? contents;
    const alreadyOpen = findByPath(path);
    documents.closeDocument(id);
    const fileId = documents.openDocument(path, contents);
    deps.continued?.(id, fileId);
    groups.dispatch({ type: "OPEN_DOC", docId: fileId });
    // The file's document goes on where the untitled one was.
    if (alreadyOpen === null && untitled !== null) documents.setViewState(fileId, untitled.viewState);
    if (latest !== contents) documents.updateContents(fileId, latest);
    await pushRecent(path);
    await relistAfterSave(path);
    setStatus(kept ? `Guardado: ${path}; ${keptNote(displayName(path))}` : `Guardado: ${path}`);
    return fileId;
  }

  /** A new file inside the workspace root shows in the explorer at once. */
  async function relistAfterSave(path: string): Promise<void> {
    const root = state.root;
    if (root === null || !path.startsWith(asFolder(root))) return;
    try {
      const tree = await host.listTree(root);
      if (state.root === root) setTree(tree);
    } catch {
      // The listing stays as it was.
    }
  }

  /** Saves one document; the id of the document that now holds the file, or null when it was not saved. */
  async function saveDoc(id: string): Promise<string | null> {
    const doc = findById(id);
    if (doc === null) return null;
    try {
      if (isUntitled(doc.path)) return await saveUntitled(doc.id, doc.contents);
      return await saveToFile(doc.id, doc.path, doc.contents);
    } catch (reason) {
      setStatus(`Error al guardar: ${errorText(reason)}`);
      return null;
    }
  }

  async function handleSave(): Promise<void> {
    const doc = focusedDoc();
    if (doc === null) return;
    await saveDoc(doc.id);
  }

  async function saveAllUnsaved(): Promise<boolean> {
    for (const doc of documents.snapshot().docs) {
      const now = findById(doc.id);
      if (now === null || !now.dirty) continue;
      // The save dialog of an untitled document is about the one on screen.
      if (isUntitled(now.path)) showDocument(now.id);
      if ((await saveDoc(now.id)) === null) return false;
    }
    return true;
  }

  function handleCloseDoc(id: string): void {
    const doc = findById(id);
    if (doc === null) return;
    if (doc.dirty && deps.confirmClose()) {
      update({ pendingClose: Object.freeze({ id, name: displayName(doc.path) }) });
      return;
    }
    documents.closeDocument(id);
  }

  function handleClose(): void {
    const doc = focusedDoc();
    if (doc !== null) handleCloseDoc(doc.id);
  }

  function handleConfirmClose(): void {
    const pending = state.pendingClose;
    if (pending === null) return;
    documents.closeDocument(pending.id);
    update({ pendingClose: null });
  }

  function handleCancelClose(): void {
    update({ pendingClose: null });
  }

  async function handleSaveAndClose(): Promise<void> {
    const pending = state.pendingClose;
    if (pending === null) return;
    update({ pendingClose: null });
    const savedId = await saveDoc(pending.id);
    // Text typed while it was written keeps the document open.
    const saved = savedId === null ? null : findById(savedId);
    if (saved !== null && !saved.dirty) documents.closeDocument(saved.id);
  }

  async function loadWorkspace(): Promise<void> {
    try {
      const [root, recents] = await Promise.all([host.getWorkspace(), host.getRecents()]);
      setRecents(recents);
      if (typeof root === "string" && root !== "") {
        update({ root });
        setTree(await host.listTree(root));
        watch(root);
      }
    } catch (reason) {
      setStatus(`No se pudo cargar el espacio de trabajo: ${errorText(reason)}`);
    }
  }

  async function handleChooseRoot(): Promise<void> {
    let root: string | null;
    try {
      root = await host.pickFolder();
    } catch (reason) {
      setStatus(`Error al abrir la carpeta: ${errorText(reason)}`);
      return;
    }
    if (root === null || root === undefined || root === "") return;
    update({ root });
    try {
      await host.setWorkspace(root);
      const tree = await host.listTree(root);
      // A later choice wins: a slow listing of an earlier root is dropped.
      if (state.root === root) setTree(tree);
    } catch {
      if (state.root === root) setTree([]);
    }
    if (state.root === root) watch(root);
  }

  /** Changes made by other programs show in the tree; a root that cannot be watched is only listed. */
  function watch(root: string): void {
    void host.watchRoot(root).catch(() => null);
  }

  // --- The tree following the disk -------------------------------------------------

  let refreshing: Promise<void> = Promise.resolve();

  async function refreshNow(root: string, folders: readonly string[] | null): Promise<void> {
    if (state.root !== root) return;
    if (folders === null) {
      try {
        const tree = await host.listTree(root);
        if (state.root === root) setTree(tree);
      } catch {
        // The listing stays as it was.
      }
      return;
    }
    // Shallow folders first: a new folder's listing then covers what is below it.
    const order = [...new Set(folders)].sort((a, b) => a.length - b.length);
    for (const folder of order) {
      if (state.root !== root) return;
      if (folder !== root && childrenOf(state.tree, root, folder) === null) continue;
      let listing: TreeNode[];
      try {
        listing = await host.listFolder(root, folder);
      } catch {
        continue; // gone meanwhile: its folder's own change says so
      }
      const subtrees = new Map<string, readonly TreeNode[]>();
      for (const sub of newSubfolders(state.tree, root, folder, listing)) {
        try {
          subtrees.set(sub, await host.listSubtree(root, sub));
        } catch {
          subtrees.set(sub, []);
        }
      }
      if (state.root !== root) return;
      const tree = withFolderListing(state.tree, root, folder, listing, subtrees);
      if (tree !== state.tree) update({ tree: Object.freeze([...tree]) });
    }
  }

  function refreshFolders(root: string, folders: readonly string[] | null): Promise<void> {
    const next = refreshing.then(() => refreshNow(root, folders));
    refreshing = next.catch(() => undefined);
    return next;
  }

  return {
    getState: () => state,
    subscribe(listener) {
      const entry = { call: listener };
      listeners = [...listeners, entry];
      return () => {
        listeners = listeners.filter((other) => other !== entry);
      };
    },
    setStatus,
    setRecents,
    loadWorkspace,
    handleChooseRoot,
    registerOpen,
    handleOpenFile,
    handleOpenDialog,
    openPath,
    showDocument,
    handleNewDoc,
    handleSave,
    handleCloseDoc,
    handleClose,
    handleConfirmClose,
    handleCancelClose,
    handleSaveAndClose,
    saveAllUnsaved,
    claimPath: (path, contents) => claim(path, contents, null),
    handleConfirmReplace,
    handleCancelReplace,
    refreshFolders,
  };
}
