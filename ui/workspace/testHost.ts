// A recording double of the host for the workflow tests: a small file system
// and workspace store in memory, scripted dialog answers, failures on demand,
// and replies that can be held back to make workflows overlap.

import type { DialogFilter, FileContents, RecentFile, TreeNode } from "../host";
import type { WorkspaceHost } from "./workspace";

export type HostCall = { readonly cmd: keyof WorkspaceHost; readonly args: readonly unknown[] };

type Answer = string | null | { fail: string };

interface Held {
  readonly cmd: keyof WorkspaceHost;
  readonly release: () => void;
}

export interface RecordingHost extends WorkspaceHost {
  readonly calls: HostCall[];
  readonly disk: Map<string, string>;
  /** Files that are not UTF-8, with their text as Windows-1252 reads it. */
  readonly legacy: Map<string, string>;
  root: string | null;
  recents: RecentFile[];
  trees: Map<string, TreeNode[]>;
  /** Commands that fail with the given message until cleared. */
  readonly failures: Map<keyof WorkspaceHost, string>;
  /** Queued answers of the folder, file and save pickers. */
  readonly answers: { folder: Answer[]; file: Answer[]; save: Answer[] };
  /** Holds back the replies of the next calls of `cmd` until released. */
  hold(cmd: keyof WorkspaceHost): void;
  /** Releases the oldest held reply of `cmd`; resolves once it has been delivered. */
  release(cmd: keyof WorkspaceHost): Promise<void>;
  cmds(): (keyof WorkspaceHost)[];
}

/** Lets every pending promise callback run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
}

export function recordingHost(): RecordingHost {
  const calls: HostCall[] = [];
  const held = new Set<keyof WorkspaceHost>();
  const waiting: Held[] = [];
  let clock = 1_000;

  async function run<T>(cmd: keyof WorkspaceHost, args: unknown[], work: () => T): Promise<T> {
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
  };
  return host;
}
