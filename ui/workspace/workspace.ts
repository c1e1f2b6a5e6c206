// The file workflows: the workspace folder, its listing and the recent files,
// opening, creating, saving and closing documents. Every outcome is reported
// by replacing the one status text. The workflows are asynchronous and may
// overlap; each reports its own outcome when it ends.

import type { DocumentStore } from "../documents/store";
import { displayName, isUntitled, untitledPath } from "../documents/paths";
import type { GroupsAction, GroupsState } from "../groups/groups";
import { findFocusedGroup } from "../groups/groups";
import type { DialogFilter, FileContents, RecentFile, TreeNode } from "../host";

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
  pushRecent(path: string): Promise<RecentFile[]>;
  pickFolder(): Promise<string | null>;
  pickFile(filters: DialogFilter[]): Promise<string | null>;
  pickSavePath(filters: DialogFilter[]): Promise<string | null>;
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

export interface WorkspaceState {
  readonly root: string | null;
  readonly tree: readonly TreeNode[];
  readonly recents: readonly RecentFile[];
  readonly status: string;
  readonly pendingClose: PendingClose | null;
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
}

const INITIAL_STATE: WorkspaceState = Object.freeze({
  root: null,
  tree: Object.freeze([]) as readonly TreeNode[],
  recents: Object.freeze([]) as readonly RecentFile[],
  status: READY_STATUS,
  pendingClose: null,
});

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

  async function registerOpen(path: string, contents: string): Promise<string> {
    const id = documents.openDocument(path, contents);
    // An already open document that was already the store's active one is not
    // shown by the store's change: show it in the focused group here.
    groups.dispatch({ type: "OPEN_DOC", docId: id });
    if (deps.afterShown !== undefined) await deps.afterShown();
    await pushRecent(path);
    return id;
  }

  async function readAndRegister(path: string): Promise<void> {
    const file = await host.readFile(path);
    await registerOpen(file.path, file.contents);
    setStatus(`Abierto: ${file.path}`);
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

  async function saveToFile(id: string, path: string, contents: string): Promise<void> {
    if (deps.beforeOverwrite !== undefined && !(await deps.beforeOverwrite(id))) return;
    await host.writeFile(path, contents);
    // Edits made while the file was written keep the document dirty: it is
    // clean only when its contents are what the file now holds.
    const doc = findById(id);
    if (doc !== null && doc.contents === contents) documents.markClean(id);
    setStatus(`Guardado: ${path}`);
  }

  async function saveUntitled(id: string, contents: string): Promise<void> {
    const path = await host.pickSavePath([MARKDOWN_FILTER]);
    if (path === null || path === undefined || path === "") return;
    await host.writeFile(path, contents);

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
    if (alreadyOpen !== null) {
      // The open document of that file takes what the file now holds.
      documents.updateContents(fileId, contents);
      documents.markClean(fileId);
    }
    if (latest !== contents) documents.updateContents(fileId, latest);
    await pushRecent(path);
    setStatus(`Guardado: ${path}`);
  }

  async function handleSave(): Promise<void> {
    const doc = focusedDoc();
    if (doc === null) return;
    try {
      if (isUntitled(doc.path)) await saveUntitled(doc.id, doc.contents);
      else await saveToFile(doc.id, doc.path, doc.contents);
    } catch (reason) {
      setStatus(`Error al guardar: ${errorText(reason)}`);
    }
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

  async function loadWorkspace(): Promise<void> {
    try {
      const [root, recents] = await Promise.all([host.getWorkspace(), host.getRecents()]);
      setRecents(recents);
      if (typeof root === "string" && root !== "") {
        update({ root });
        setTree(await host.listTree(root));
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
  };
}
