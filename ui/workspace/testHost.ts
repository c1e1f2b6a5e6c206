// A recording double of the host for the workflow tests: a small file system
// and workspace store in memory, scripted dialog answers, failures on demand,
// and replies that can be held back to make workflows overlap.

import type { DialogFilter, FileContents, RecentFile, TreeNode } from "../host";
import type { EntriesHost } from "./entries";
import { isAtOrBelow, movedPath, parentOf } from "./treeSync";
import type { WorkspaceHost } from "./workspace";

type Cmd = keyof WorkspaceHost | keyof EntriesHost;
export type HostCall = { readonly cmd: Cmd; readonly args: readonly unknown[] };

type Answer = string | null | { fail: string };

interface Held {
  readonly cmd: Cmd;
  readonly release: () => void;
}

export interface RecordingHost extends WorkspaceHost, EntriesHost {
  readonly calls: HostCall[];
  readonly disk: Map<string, string>;
  /** Folders on disk (files are the keys of `disk`); listFolder and listSubtree list both. */
  readonly folders: Set<string>;
  /** What went to the trash, in order. */
  readonly trashed: string[];
  /** What was copied to the clipboard, in order. */
  readonly clipboard: string[];
  /** Files that are not UTF-8, with their text as Windows-1252 reads it. */
  readonly legacy: Map<string, string>;
  root: string | null;
  recents: RecentFile[];
  trees: Map<string, TreeNode[]>;
  /** Commands that fail with the given message until cleared. */
  readonly failures: Map<Cmd, string>;
  /** Queued answers of the folder, file and save pickers. */
  readonly answers: { folder: Answer[]; file: Answer[]; save: Answer[] };
  /** Holds back the replies of the next calls of `cmd` until released. */
  hold(cmd: Cmd): void;
  /** Releases the oldest held reply of `cmd`; resolves once it has been delivered. */
  release(cmd: Cmd): Promise<void>;
  cmds(): (Cmd)[];
}

/** Lets every pending promise callback run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
}

export function recordingHost(): RecordingHost {
  const calls: HostCall[] = [];
  const held = new Set<Cmd>();
  const waiting: Held[] = [];
  let clock = 1_000;

  async function run<T>(cmd: Cmd, args: unknown[], work: () => T): Promise<T> {
    calls.push({ cmd, args });
    if (held.has(cmd)) {
      await new Promise<void>((resolve) => waiting.push({ cmd, release: resolve }));
    }
    const failure = host.failures.get(cmd);
    if (failure !== undefined) throw failure;
    return work();
  }

  function pick(queue: Answer[]): string | null {
    const answer = queue.shift();
    if (answer === undefined) return null;
    if (answer !== null && typeof answer === "object") throw answer.fail;
    return answer;
  }

  const host: RecordingHost = {
    calls,
    disk: new Map(),
    folders: new Set(),
    trashed: [],
    clipboard: [],
    legacy: new Map(),
    root: null,
    recents: [],
    trees: new Map(),
    failures: new Map(),
    answers: { folder: [], file: [], save: [] },
    hold(cmd) {
      held.add(cmd);
    },
    async release(cmd) {
      const index = waiting.findIndex((entry) => entry.cmd === cmd);
      if (index < 0) throw new Error(`no held reply of ${cmd}`);
      const [entry] = waiting.splice(index, 1);
      if (!waiting.some((other) => other.cmd === cmd)) held.delete(cmd);
      entry?.release();
      await settle();
    },
    cmds: () => calls.map((call) => call.cmd),

    getWorkspace: () => run("getWorkspace", [], () => host.root),
    getRecents: () => run("getRecents", [], () => host.recents),
    setWorkspace: (root) =>
      run("setWorkspace", [root], () => {
        host.root = root;
        return null;
      }),
    listTree: (root) =>
      run("listTree", [root], () => {
        const tree = host.trees.get(root);
        if (tree === undefined) throw `la carpeta raíz no existe: ${root}`;
        return tree;
      }),
    readFile: (path) =>
      run("readFile", [path], (): FileContents => {
        if (host.legacy.has(path)) throw `no se pudo leer ${path}: el archivo no está en UTF-8`;
        const contents = host.disk.get(path);
        if (contents === undefined) throw `no se pudo leer ${path}: No such file or directory (os error 2)`;
        return { path, contents };
      }),
    writeFile: (path, contents) =>
      run("writeFile", [path, contents], () => {
        host.legacy.delete(path);
        host.disk.set(path, contents);
        return null;
      }),
    readFileAs: (path, encoding) =>
      run("readFileAs", [path, encoding], (): FileContents => {
        const contents = host.legacy.get(path) ?? host.disk.get(path);
        if (contents === undefined) throw `no se pudo leer ${path}: No such file or directory (os error 2)`;
        return { path, contents };
      }),
    writeFileAs: (path, contents, encoding) =>
      run("writeFileAs", [path, contents, encoding], () => {
        host.disk.delete(path);
        host.legacy.set(path, contents);
        return null;
      }),
    pushRecent: (path) =>
      run("pushRecent", [path], () => {
        clock += 1;
        const name = path.split(/[/\\]/).filter(Boolean).pop() ?? path;
        host.recents = [{ path, name, openedAt: clock }, ...host.recents.filter((r) => r.path !== path)].slice(0, 10);
        return host.recents;
      }),
    pickFolder: () => run("pickFolder", [], () => pick(host.answers.folder)),
    pickFile: (filters: DialogFilter[]) => run("pickFile", [filters], () => pick(host.answers.file)),
    pickSavePath: (filters: DialogFilter[], folder: string | null) =>
      run("pickSavePath", [filters, folder], () => pick(host.answers.save)),
    fileVersion: (path) => run("fileVersion", [path], () => (host.disk.has(path) ? `v:${host.disk.get(path)!.length}` : null)),
    listFolder: (root, folder) => run("listFolder", [root, folder], () => listing(folder, false)),
    listSubtree: (root, folder) => run("listSubtree", [root, folder], () => listing(folder, true)),
    watchRoot: (root) => run("watchRoot", [root], () => null),

    createFile: (root, folder, name) =>
      run("createFile", [root, folder, name], () => {
        const path = fresh("crear", folder, name);
        host.disk.set(path, "");
        return path;
      }),
    createFolder: (root, folder, name) =>
      run("createFolder", [root, folder, name], () => {
        const path = fresh("crear", folder, name);
        host.folders.add(path);
        return path;
      }),
    renameEntry: (root, path, name) =>
      run("renameEntry", [root, path, name], () => {
        if (name === "") throw `no se pudo renombrar ${path}: el nombre está vacío`;
        const to = `${parentOf(path)}/${name}`;
        if (to !== path && exists(to)) throw `no se pudo renombrar ${path}: ya hay un archivo o una carpeta con ese nombre`;
        relocate(path, to);
        return to;
      }),
    moveEntry: (root, path, folder) =>
      run("moveEntry", [root, path, folder], () => {
        if (isAtOrBelow(path, folder) && host.folders.has(path)) {
          throw `no se pudo mover ${path}: una carpeta no se puede mover dentro de sí misma`;
        }
        const to = `${folder}/${path.slice(parentOf(path).length + 1)}`;
        if (to !== path && exists(to)) throw `no se pudo mover ${path}: ya hay un archivo o una carpeta con ese nombre`;
        relocate(path, to);
        return to;
      }),
    duplicateEntry: (root, path) =>
      run("duplicateEntry", [root, path], () => {
        const dot = path.lastIndexOf(".");
        let n = 1;
        const name = () => `${path.slice(0, dot)} copia${n > 1 ? ` ${n}` : ""}${path.slice(dot)}`;
        while (exists(name())) n += 1;
        host.disk.set(name(), host.disk.get(path) ?? "");
        return name();
      }),
    trashEntry: (root, path) =>
      run("trashEntry", [root, path], () => {
        if (!exists(path)) throw `no se pudo mover a la papelera ${path}: No such file or directory (os error 2)`;
        for (const file of [...host.disk.keys()]) if (isAtOrBelow(path, file)) host.disk.delete(file);
        for (const folder of [...host.folders]) if (isAtOrBelow(path, folder)) host.folders.delete(folder);
        host.trashed.push(path);
        return null;
      }),
    moveRecents: (from, to) =>
      run("moveRecents", [from, to], () => {
        host.recents = host.recents.map((recent) =>
          isAtOrBelow(from, recent.path)
            ? { ...recent, path: movedPath(recent.path, from, to), name: movedPath(recent.path, from, to).split("/").pop()! }
            : recent,
        );
        return host.recents;
      }),
    revealItem: (path) => run("revealItem", [path], () => undefined),
    copyText: (text) =>
      run("copyText", [text], () => {
        host.clipboard.push(text);
      }),
  };

  const exists = (path: string) => host.disk.has(path) || host.folders.has(path);

  function fresh(verb: string, folder: string, name: string): string {
    if (name === "") throw `no se pudo ${verb} ${folder}: el nombre está vacío`;
    const path = `${folder}/${name}`;
    if (exists(path)) throw `no se pudo ${verb} ${path}: ya hay un archivo o una carpeta con ese nombre`;
    return path;
  }

  function relocate(from: string, to: string): void {
    for (const [file, text] of [...host.disk]) {
      if (!isAtOrBelow(from, file)) continue;
      host.disk.delete(file);
      host.disk.set(movedPath(file, from, to), text);
    }
    for (const folder of [...host.folders]) {
      if (!isAtOrBelow(from, folder)) continue;
      host.folders.delete(folder);
      host.folders.add(movedPath(folder, from, to));
    }
  }

  /** The entries right inside `folder`, folders first, by name; with `deep`, with what is below them. */
  function listing(folder: string, deep: boolean): TreeNode[] {
    const inside = (path: string) => parentOf(path) === folder;
    const name = (path: string) => path.slice(folder.length + 1);
    const dirs = [...host.folders].filter(inside).sort();
    const files = [...host.disk.keys()].filter(inside).sort();
    return [
      ...dirs.map((path) => ({ name: name(path), path, isDir: true, children: deep ? listing(path, true) : [] })),
      ...files.map((path) => ({ name: name(path), path, isDir: false, children: [] })),
    ];
  }

  return host;
}
