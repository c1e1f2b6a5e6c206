// The explorer's file operations: new file, new folder, rename, move,
// duplicate, move to the trash, show in the file manager and copy the path.
// The host does the work inside the workspace root and refuses, changing
// nothing, whatever would overwrite or reach outside it; here the outcome
// reaches the open documents and the tree:
//  - a renamed or moved file's document follows it (its tab, the header's
//    trail, the recent files, its draft and the watch on its file), with its
//    text and place untouched, nothing read again;
//  - a trashed file's document closes when it has no unsaved changes and
//    otherwise stays open as an untitled document with its text; the user is
//    asked first when that is the case;
//  - the folders involved are listed again and laid into the tree.

import { displayName, isUntitled, untitledPath, withMarkdownExtension } from "../documents/paths";
import type { DocumentStore } from "../documents/store";
import type { RecentFile } from "../host";
import { isAtOrBelow, movedPath, parentOf } from "./treeSync";
import { errorText, type Workspace } from "./workspace";

export interface EntriesHost {
  createFile(root: string, folder: string, name: string): Promise<string>;
  createFolder(root: string, folder: string, name: string): Promise<string>;
  renameEntry(root: string, path: string, name: string): Promise<string>;
  moveEntry(root: string, path: string, folder: string): Promise<string>;
  duplicateEntry(root: string, path: string): Promise<string>;
  trashEntry(root: string, path: string): Promise<null>;
  moveRecents(from: string, to: string): Promise<RecentFile[]>;
  revealItem(path: string): Promise<void>;
  copyText(text: string): Promise<void>;
}

export interface EntriesDeps {
  host: EntriesHost;
  documents: DocumentStore;
  workspace: Pick<Workspace, "getState" | "setStatus" | "setRecents" | "refreshFolders" | "registerOpen">;
  /** Asks before trashing the file of the open document `name`, which has unsaved changes; true to go on. */
  askTrash(name: string): Promise<boolean>;
}

/** Operations that make or move an entry answer its path once done (the name entry then closes), else null. */
export interface EntryOps {
  createFile(folder: string, name: string): Promise<string | null>;
  createFolder(folder: string, name: string): Promise<string | null>;
  rename(path: string, name: string): Promise<string | null>;
  move(path: string, folder: string): Promise<string | null>;
  duplicate(path: string): Promise<void>;
  trash(path: string): Promise<void>;
  reveal(path: string): Promise<void>;
  copyPath(path: string): Promise<void>;
}

export const TRASH_QUESTION = "¿Mover a la papelera?";

/** What the user typed, without the spaces around it. */
const typed = (name: string) => name.trim();

/** The documents of the files at or below `path`. */
function documentsAt(documents: DocumentStore, path: string) {
  return documents.snapshot().docs.filter((doc) => !isUntitled(doc.path) && isAtOrBelow(path, doc.path));
}

/** The documents of `from` and of everything below it take their place at `to`. */
export function followMove(documents: DocumentStore, from: string, to: string): void {
  for (const doc of documentsAt(documents, from)) documents.changePath(doc.id, movedPath(doc.path, from, to));
}

/**
 * The documents of `path` and below once it went to the trash: closed when
 * clean, kept as untitled with their text when not. Answers how many were kept.
 */
export function followTrash(documents: DocumentStore, path: string): number {
  let kept = 0;
  for (const doc of documentsAt(documents, path)) {
    if (doc.dirty) {
      documents.changePath(doc.id, untitledPath());
      kept += 1;
    } else {
      documents.closeDocument(doc.id);
    }
  }
  return kept;
}

export function createEntryOps(deps: EntriesDeps): EntryOps {
  const { host, documents, workspace } = deps;

  function rootOrNull(): string | null {
    return workspace.getState().root;
  }

  async function refresh(root: string, folders: string[]): Promise<void> {
    await workspace.refreshFolders(root, folders);
  }

  /** Runs one operation; a failure shows "{prefix}: {host's message}" and answers null. */
  async function attempt(prefix: string, work: (root: string) => Promise<string>): Promise<string | null> {
    const root = rootOrNull();
    if (root === null) return null;
    try {
      return await work(root);
    } catch (reason) {
      workspace.setStatus(`${prefix}: ${errorText(reason)}`);
      return null;
    }
  }

  async function moved(root: string, from: string, to: string, folders: string[], status: string): Promise<void> {
    if (to !== from) {
      followMove(documents, from, to);
      try {
        workspace.setRecents(await host.moveRecents(from, to));
      } catch {
        // The recent files stay as they were.
      }
    }
    await refresh(root, folders);
    workspace.setStatus(status);
  }

  return {
    createFile: (folder, name) =>
      attempt("Error al crear", async (root) => {
        const wanted = typed(name);
        const path = await host.createFile(root, folder, wanted === "" ? "" : withMarkdownExtension(wanted));
        await refresh(root, [folder]);
        await workspace.registerOpen(path, "");
        workspace.setStatus(`Creado: ${path}`);
        return path;
      }),

    createFolder: (folder, name) =>
      attempt("Error al crear", async (root) => {
        const path = await host.createFolder(root, folder, typed(name));
        await refresh(root, [folder]);
        workspace.setStatus(`Carpeta creada: ${path}`);
        return path;
      }),

    rename: (path, name) =>
      attempt("Error al renombrar", async (root) => {
        const to = await host.renameEntry(root, path, typed(name));
        await moved(root, path, to, [parentOf(path)], to === path ? `Sin cambios: ${path}` : `Renombrado: ${path} → ${to}`);
        return to;
      }),

    move: (path, folder) =>
      attempt("Error al mover", async (root) => {
        const to = await host.moveEntry(root, path, folder);
        await moved(root, path, to, [parentOf(path), folder], to === path ? `Sin cambios: ${path}` : `Movido: ${path} → ${to}`);
        return to;
      }),

    async duplicate(path) {
      await attempt("Error al duplicar", async (root) => {
        const copy = await host.duplicateEntry(root, path);
        await refresh(root, [parentOf(path)]);
        workspace.setStatus(`Duplicado: ${copy}`);
        return copy;
      });
    },

    async trash(path) {
      const unsaved = documentsAt(documents, path).filter((doc) => doc.dirty);
      // The question names the document with unsaved text (the first, in a folder).
      if (unsaved.length > 0 && !(await deps.askTrash(displayName(unsaved[0]!.path)))) return;
      await attempt("Error al mover a la papelera", async (root) => {
        await host.trashEntry(root, path);
        const kept = followTrash(documents, path);
        await refresh(root, [parentOf(path)]);
        workspace.setStatus(
          kept > 0
            ? `Movido a la papelera: ${path}; los cambios sin guardar siguen abiertos en «Sin título.md»`
            : `Movido a la papelera: ${path}`,
        );
        return path;
      });
    },

    async reveal(path) {
      try {
        await host.revealItem(path);
      } catch (reason) {
        workspace.setStatus(`Error al mostrar en la carpeta: ${errorText(reason)}`);
      }
    },

    async copyPath(path) {
      try {
        await host.copyText(path);
        workspace.setStatus(`Ruta copiada: ${path}`);
      } catch (reason) {
        workspace.setStatus(`Error al copiar la ruta: ${errorText(reason)}`);
      }
    },
  };
}
