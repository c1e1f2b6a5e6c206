import { afterEach, describe, expect, it } from "vitest";
import { isUntitled } from "../documents/paths";
import { createDocumentStore } from "../documents/store";
import { createDiskTracker } from "../drafts/disk";
import { createFakeHost } from "../drafts/fakeHost";
import { createDraftWriter } from "../drafts/writer";
import { createEditorGroups } from "../groups/editorGroups";
import type { TreeNode } from "../host";
import { createEntryOps } from "./entries";
import { recordingHost } from "./testHost";
import { createWorkspace } from "./workspace";

const disposers: Array<() => void> = [];
afterEach(() => {
  for (const dispose of disposers.splice(0)) dispose();
});

/**
 * A workspace on the root /w holding nota.md, docs/a.md, docs/sub/b.md and
 * the empty folder vacia, listed, with the files of `open` open (the ones
 * with text after "*" edited and unsaved).
 */
async function setUp(open: Record<string, string> = {}, answers: boolean[] = []) {
  const host = recordingHost();
  for (const folder of ["/w/docs", "/w/docs/sub", "/w/vacia"]) host.folders.add(folder);
  for (const path of ["/w/nota.md", "/w/docs/a.md", "/w/docs/sub/b.md"]) host.disk.set(path, `# ${path}`);
  host.root = "/w";
  const documents = createDocumentStore();
  const groups = createEditorGroups(documents, "split");
  const workspace = createWorkspace({ host, documents, groups, confirmClose: () => true });
  host.trees.set("/w", await host.listSubtree("/w", "/w"));
  await workspace.loadWorkspace();
  const asked: string[] = [];
  const ops = createEntryOps({
    host,
    documents,
    workspace,
    askTrash: async (name) => {
      asked.push(name);
      return answers.shift() ?? false;
    },
  });
  for (const [path, edit] of Object.entries(open)) {
    await workspace.openPath(path);
    const doc = documents.snapshot().docs.find((d) => d.path === path)!;
    if (edit !== "") documents.updateContents(doc.id, edit);
  }
  host.calls.length = 0;
  const docs = () => documents.snapshot().docs.map((d) => ({ path: d.path, contents: d.contents, dirty: d.dirty }));
  const tabs = () => groups.getState().groups.map((g) => g.docIds);
  return { host, documents, groups, workspace, ops, asked, docs, tabs };
}

const names = (nodes: readonly TreeNode[]): unknown[] =>
  nodes.map((node) => (node.isDir ? { [node.name]: names(node.children) } : node.name));

describe("an open document follows its file", () => {
  it.each([
    {
      label: "renamed file",
      run: (o: Awaited<ReturnType<typeof setUp>>["ops"]) => o.rename("/w/nota.md", "otra.md"),
      after: ["/w/otra.md", "/w/docs/a.md"],
      status: "Renombrado: /w/nota.md → /w/otra.md",
    },
    {
      label: "moved file",
      run: (o: Awaited<ReturnType<typeof setUp>>["ops"]) => o.move("/w/nota.md", "/w/vacia"),
      after: ["/w/vacia/nota.md", "/w/docs/a.md"],
      status: "Movido: /w/nota.md → /w/vacia/nota.md",
    },
    {
      label: "renamed folder holding it",
      run: (o: Awaited<ReturnType<typeof setUp>>["ops"]) => o.rename("/w/docs", "textos"),
      after: ["/w/nota.md", "/w/textos/a.md"],
      status: "Renombrado: /w/docs → /w/textos",
    },
    {
      label: "moved folder holding it",
      run: (o: Awaited<ReturnType<typeof setUp>>["ops"]) => o.move("/w/docs", "/w/vacia"),
      after: ["/w/nota.md", "/w/vacia/docs/a.md"],
      status: "Movido: /w/docs → /w/vacia/docs",
    },
    {
      label: "rename to the same name",
      run: (o: Awaited<ReturnType<typeof setUp>>["ops"]) => o.rename("/w/nota.md", "nota.md"),
      after: ["/w/nota.md", "/w/docs/a.md"],
      status: "Sin cambios: /w/nota.md",
    },
  ])("$label: same document, same text and tab, new path in tabs and recents", async ({ run, after, status }) => {
    const to = status.startsWith("Sin cambios") ? "/w/nota.md" : status.split(" → ")[1];
    const t = await setUp({ "/w/nota.md": "texto sin guardar", "/w/docs/a.md": "" });
    const ids = t.documents.snapshot().docs.map((d) => d.id);
    const tabs = t.tabs();
    expect(await run(t.ops)).toBe(to);
    expect(t.docs()).toEqual([
      { path: after[0], contents: "texto sin guardar", dirty: true },
      { path: after[1], contents: "# /w/docs/a.md", dirty: false },
    ]);
    expect(t.documents.snapshot().docs.map((d) => d.id)).toEqual(ids);
    expect(t.tabs()).toEqual(tabs);
    expect(t.workspace.getState().recents.map((r) => r.path).sort()).toEqual([...after].sort());
    expect(t.workspace.getState().status).toBe(status);
    // Nothing was read again.
    expect(t.host.cmds()).not.toContain("readFile");
  });

  it("a refused rename or move changes nothing and says why", async () => {
    const cases = [
      { run: (o: Awaited<ReturnType<typeof setUp>>["ops"]) => o.rename("/w/nota.md", "docs"), status: "Error al renombrar: no se pudo renombrar /w/nota.md: ya hay un archivo o una carpeta con ese nombre" },
      { run: (o: Awaited<ReturnType<typeof setUp>>["ops"]) => o.rename("/w/nota.md", "  "), status: "Error al renombrar: no se pudo renombrar /w/nota.md: el nombre está vacío" },
      { run: (o: Awaited<ReturnType<typeof setUp>>["ops"]) => o.move("/w/docs", "/w/docs/sub"), status: "Error al mover: no se pudo mover /w/docs: una carpeta no se puede mover dentro de sí misma" },
    ];
    for (const c of cases) {
      const t = await setUp({ "/w/nota.md": "sin guardar", "/w/docs/a.md": "" });
      const docs = t.docs();
      const tree = t.workspace.getState().tree;
      const recents = t.workspace.getState().recents;
      expect(await c.run(t.ops)).toBeNull();
      expect(t.docs()).toEqual(docs);
      expect(t.workspace.getState().tree).toBe(tree);
      expect(t.workspace.getState().recents).toBe(recents);
      expect(t.workspace.getState().status).toBe(c.status);
    }
  });

  it("the draft and the watch of a dirty document move with it", async () => {
    const t = await setUp({ "/w/nota.md": "" });
    const drafts = createFakeHost();
    drafts.files.set("/w/nota.md", "# /w/nota.md");
    const writer = createDraftWriter({ host: drafts, documents: t.documents, groups: t.groups });
    const disk = createDiskTracker({ host: drafts, documents: t.documents, setStatus: () => {}, askOverwrite: async () => true });
    disposers.push(() => writer.dispose(), () => disk.dispose());
    const id = t.documents.snapshot().docs[0]!.id;
    t.documents.updateContents(id, "sin guardar");
    await writer.flush();
    await disk.idle();
    const version = disk.versionOf(id);
    drafts.files.delete("/w/nota.md");
    drafts.files.set("/w/vacia/nota.md", "# /w/nota.md");
    drafts.calls.length = 0;
    await t.ops.move("/w/nota.md", "/w/vacia");
    await writer.flush();
    await disk.idle();
    const saved = [...drafts.drafts.values()].map((text) => JSON.parse(text) as { kind: string; path?: string });
    expect(saved.find((d) => d.kind === "doc")?.path).toBe("/w/vacia/nota.md");
    expect(drafts.calls).toEqual(expect.arrayContaining(["unwatch /w/nota.md", "watch /w/vacia/nota.md"]));
    expect(disk.versionOf(id)).toBe(version);
    expect(disk.markOf(id)).toBeUndefined();
  });
});

describe("moving to the trash", () => {
  it.each([
    { label: "clean file: closed, no question", open: { "/w/nota.md": "" }, path: "/w/nota.md", answers: [], asked: [], after: [] },
    {
      label: "dirty file, confirmed: kept as untitled with its text",
      open: { "/w/nota.md": "mi texto" },
      path: "/w/nota.md",
      answers: [true],
      asked: ["nota.md"],
      after: [{ untitled: true, contents: "mi texto", dirty: true }],
    },
    {
      label: "folder with a clean and a dirty file inside",
      open: { "/w/docs/a.md": "", "/w/docs/sub/b.md": "cambios", "/w/nota.md": "" },
      path: "/w/docs",
      answers: [true],
      asked: ["b.md"],
      after: [
        { untitled: true, contents: "cambios", dirty: true },
        { untitled: false, contents: "# /w/nota.md", dirty: false },
      ],
    },
  ])("$label", async ({ open, path, answers, asked, after }) => {
    const t = await setUp(open as Record<string, string>, [...answers]);
    await t.ops.trash(path);
    expect(t.asked).toEqual(asked);
    expect(t.host.trashed).toEqual([path]);
    expect(t.docs().map((d) => ({ untitled: isUntitled(d.path), contents: d.contents, dirty: d.dirty }))).toEqual(after);
    expect(t.workspace.getState().status).toMatch(new RegExp(`^Movido a la papelera: ${path}`));
    expect(JSON.stringify(t.workspace.getState().tree)).not.toContain(`"${path}"`);
  });

  it("a dirty file whose question is answered no stays as it was", async () => {
    const t = await setUp({ "/w/nota.md": "mi texto" }, [false]);
    await t.ops.trash("/w/nota.md");
    expect(t.host.cmds()).toEqual([]);
    expect(t.docs()).toEqual([{ path: "/w/nota.md", contents: "mi texto", dirty: true }]);
  });
});

describe("creating", () => {
  it.each([
    { typed: "idea", created: "/w/docs/idea.md" },
    { typed: "  idea  ", created: "/w/docs/idea.md" },
    { typed: "lista.txt", created: "/w/docs/lista.txt" },
  ])("a new file named '$typed' is $created, listed and opened in the focused group", async ({ typed, created }) => {
    const t = await setUp();
    expect(await t.ops.createFile("/w/docs", typed)).toBe(created);
    expect(t.docs()).toEqual([{ path: created, contents: "", dirty: false }]);
    expect(t.tabs()[0]).toHaveLength(1);
    expect(t.workspace.getState().status).toBe(`Creado: ${created}`);
    expect(names(t.workspace.getState().tree)).toContainEqual({
      docs: [{ sub: ["b.md"] }, "a.md", created.slice("/w/docs/".length)],
    });
  });

  it("an empty name or a name taken is refused and nothing opens", async () => {
    const t = await setUp();
    expect(await t.ops.createFile("/w", "")).toBeNull();
    expect(t.workspace.getState().status).toBe("Error al crear: no se pudo crear /w: el nombre está vacío");
    expect(await t.ops.createFolder("/w", "docs")).toBeNull();
    expect(t.workspace.getState().status).toBe("Error al crear: no se pudo crear /w/docs: ya hay un archivo o una carpeta con ese nombre");
    expect(t.docs()).toEqual([]);
  });

  it("a new folder shows in the tree, empty", async () => {
    const t = await setUp();
    expect(await t.ops.createFolder("/w/vacia", "nueva")).toBe("/w/vacia/nueva");
    expect(names(t.workspace.getState().tree)).toContainEqual({ vacia: [{ nueva: [] }] });
  });
});

describe("the tree follows the disk", () => {
  it("one folder's change is laid in; folders elsewhere keep their identity", async () => {
    const t = await setUp();
    const before = t.workspace.getState().tree;
    const vacia = before.find((n) => n.name === "vacia")!;
    t.host.disk.set("/w/docs/sub/c.md", "c");
    t.host.folders.add("/w/docs/nueva");
    t.host.folders.add("/w/docs/nueva/honda");
    t.host.disk.set("/w/docs/nueva/honda/d.md", "d");
    await t.workspace.refreshFolders("/w", ["/w/docs/sub", "/w/docs"]);
    const tree = t.workspace.getState().tree;
    expect(names(tree)).toEqual([
      { docs: [{ nueva: [{ honda: ["d.md"] }] }, { sub: ["b.md", "c.md"] }, "a.md"] },
      { vacia: [] },
      "nota.md",
    ]);
    expect(tree.find((n) => n.name === "vacia")).toBe(vacia);
    // Only the changed folders and the new one were listed, never the root.
    expect(t.host.calls.map((c) => [c.cmd, c.args[1]])).toEqual([
      ["listFolder", "/w/docs"],
      ["listSubtree", "/w/docs/nueva"],
      ["listFolder", "/w/docs/sub"],
    ]);
  });

  it("a change that lists nothing new keeps the very same tree", async () => {
    const t = await setUp();
    const before = t.workspace.getState().tree;
    await t.workspace.refreshFolders("/w", ["/w", "/w/docs"]);
    expect(t.workspace.getState().tree).toBe(before);
  });

  it("changes for another root are dropped; null lists the whole root", async () => {
    const t = await setUp();
    await t.workspace.refreshFolders("/otra", ["/otra"]);
    expect(t.host.cmds()).toEqual([]);
    t.host.trees.set("/w", []);
    await t.workspace.refreshFolders("/w", null);
    expect(t.host.cmds()).toEqual(["listTree"]);
    expect(t.workspace.getState().tree).toEqual([]);
  });
});

describe("path and file manager", () => {
  it("copies the path and shows the item in its folder", async () => {
    const t = await setUp();
    await t.ops.copyPath("/w/docs/a.md");
    expect(t.host.clipboard).toEqual(["/w/docs/a.md"]);
    expect(t.workspace.getState().status).toBe("Ruta copiada: /w/docs/a.md");
    await t.ops.reveal("/w/docs");
    expect(t.host.calls.at(-1)).toEqual({ cmd: "revealItem", args: ["/w/docs"] });
    t.host.failures.set("revealItem", "no hay gestor de archivos");
    await t.ops.reveal("/w/docs");
    expect(t.workspace.getState().status).toBe("Error al mostrar en la carpeta: no hay gestor de archivos");
  });
});
