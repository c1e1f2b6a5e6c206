import { describe, expect, it } from "vitest";
import { createDocumentStore } from "../documents/store";
import { createEditorGroups } from "../groups/editorGroups";
import type { TreeNode } from "../host";
import { recordingHost, settle } from "./testHost";
import { createWorkspace, MARKDOWN_FILTER, type WorkspaceHost } from "./workspace";

const file = (path: string): TreeNode => ({ name: path.split("/").pop() ?? path, path, isDir: false, children: [] });

function setUp(
  options: {
    confirmClose?: boolean;
    beforeOverwrite?: (docId: string) => Promise<boolean>;
    continued?: (fromId: string, toId: string) => void;
    afterShown?: () => Promise<void>;
  } = {},
) {
  const host = recordingHost();
  const documents = createDocumentStore();
  const groups = createEditorGroups(documents, "split");
  let confirmClose = options.confirmClose ?? true;
  const workspace = createWorkspace({
    host,
    documents,
    groups,
    confirmClose: () => confirmClose,
    beforeOverwrite: options.beforeOverwrite,
    continued: options.continued,
    afterShown: options.afterShown,
  });
  const docs = () => documents.snapshot().docs;
  const doc = (path: string) => docs().find((d) => d.path === path);
  const focused = () => {
    const state = groups.getState();
    return state.groups.find((g) => g.id === state.focusedGroupId)!;
  };
  /** Opens a file that is on the host's disk. */
  const open = async (path: string, contents = `# ${path}`) => {
    host.disk.set(path, contents);
    await workspace.openPath(path);
    return doc(path)!.id;
  };
  return {
    host,
    documents,
    groups,
    workspace,
    docs,
    doc,
    focused,
    open,
    setConfirmClose: (on: boolean) => (confirmClose = on),
  };
}

describe("loading the workspace", () => {
  it("asks for the root and the recent files together, then lists the root", async () => {
    const t = setUp();
    t.host.root = "/w";
    t.host.recents = [{ path: "/w/a.md", name: "a.md", openedAt: 5 }];
    t.host.trees.set("/w", [file("/w/a.md")]);
    t.host.hold("getWorkspace");
    t.host.hold("getRecents");
    const loading = t.workspace.loadWorkspace();
    await settle();
    expect(t.host.cmds()).toEqual(["getWorkspace", "getRecents"]);
    await t.host.release("getRecents");
    await t.host.release("getWorkspace");
    await loading;
    expect(t.host.cmds()).toEqual(["getWorkspace", "getRecents", "listTree", "watchRoot"]);
    expect(t.workspace.getState()).toMatchObject({
      root: "/w",
      tree: [file("/w/a.md")],
      recents: t.host.recents,
      status: "Listo",
    });
  });

  it.each([
    { stored: null, why: "no stored root" },
    { stored: "", why: "an empty stored root" },
  ])("does not list anything with $why", async ({ stored }) => {
    const t = setUp();
    t.host.root = stored;
    await t.workspace.loadWorkspace();
    expect(t.host.cmds()).toEqual(["getWorkspace", "getRecents"]);
    expect(t.workspace.getState()).toMatchObject({ root: null, tree: [], status: "Listo" });
  });

  it.each([
    { failing: "getWorkspace", root: null, recents: 0 },
    { failing: "getRecents", root: null, recents: 0 },
    { failing: "listTree", root: "/w", recents: 1 },
  ] as const)("a failing $failing reports the failure and keeps what was set before", async ({ failing, root, recents }) => {
    const t = setUp();
    t.host.root = "/w";
    t.host.recents = [{ path: "/w/a.md", name: "a.md", openedAt: 5 }];
    t.host.trees.set("/w", [file("/w/a.md")]);
    t.host.failures.set(failing, "no se pudo resolver el directorio de configuración: sin HOME");
    await t.workspace.loadWorkspace();
    expect(t.workspace.getState()).toMatchObject({
      root,
      tree: [],
      status: "No se pudo cargar el espacio de trabajo: no se pudo resolver el directorio de configuración: sin HOME",
    });
    expect(t.workspace.getState().recents).toHaveLength(recents);
  });
});

describe("choosing the root", () => {
  it("sets the root at once, stores it and lists it; recents and status stay", async () => {
    const t = setUp();
    t.workspace.setStatus("Abierto: /x.md");
    t.host.answers.folder.push("/w");
    t.host.trees.set("/w", [file("/w/a.md")]);
    t.host.hold("setWorkspace");
    const choosing = t.workspace.handleChooseRoot();
    await settle();
    expect(t.workspace.getState().root).toBe("/w");
    await t.host.release("setWorkspace");
    await choosing;
    expect(t.host.calls.map((c) => [c.cmd, ...c.args])).toEqual([["pickFolder"], ["setWorkspace", "/w"], ["listTree", "/w"], ["watchRoot", "/w"]]);
    expect(t.workspace.getState()).toMatchObject({ root: "/w", tree: [file("/w/a.md")], recents: [], status: "Abierto: /x.md" });
  });

  it("a cancelled folder picker changes nothing at all", async () => {
    const t = setUp();
    const before = t.workspace.getState();
    t.host.answers.folder.push(null);
    await t.workspace.handleChooseRoot();
    expect(t.workspace.getState()).toBe(before);
    expect(t.host.cmds()).toEqual(["pickFolder"]);
  });

  it("a failing folder picker reports it", async () => {
    const t = setUp();
    t.host.answers.folder.push({ fail: "el diálogo no se pudo abrir" });
    await t.workspace.handleChooseRoot();
    expect(t.workspace.getState()).toMatchObject({ root: null, status: "Error al abrir la carpeta: el diálogo no se pudo abrir" });
  });

  it.each([
    // The root is watched all the same: files made there later show up.
    { failing: "setWorkspace", calls: ["pickFolder", "setWorkspace", "watchRoot"] },
    { failing: "listTree", calls: ["pickFolder", "setWorkspace", "listTree", "watchRoot"] },
  ] as const)("a failing $failing shows the new root with an empty tree and no message", async ({ failing, calls }) => {
    const t = setUp();
    t.host.root = "/old";
    t.host.trees.set("/old", [file("/old/a.md")]);
    t.host.trees.set("/w", [file("/w/b.md")]);
    await t.workspace.loadWorkspace();
    t.host.answers.folder.push("/w");
    t.host.failures.set(failing, "no se pudo escribir workspace.json: disco lleno");
    t.host.calls.length = 0;
    await t.workspace.handleChooseRoot();
    expect(t.host.cmds()).toEqual(calls);
    expect(t.workspace.getState()).toMatchObject({ root: "/w", tree: [], status: "Listo" });
  });
});

describe("opening", () => {
  it("from the dialog: Markdown filter, read, a new document in the focused group, recents, status", async () => {
    const t = setUp();
    t.host.disk.set("/w/a.md", "hola");
    t.host.answers.file.push("/w/a.md");
    await t.workspace.handleOpenDialog();
    expect(t.host.calls.map((c) => c.cmd)).toEqual(["pickFile", "readFile", "pushRecent"]);
    expect(t.host.calls[0]?.args).toEqual([[{ name: "Markdown", extensions: ["md", "markdown", "txt"] }]]);
    expect(t.docs()).toMatchObject([{ path: "/w/a.md", contents: "hola", dirty: false }]);
    expect(t.focused().activeDocId).toBe(t.doc("/w/a.md")?.id);
    expect(t.workspace.getState().recents.map((r) => r.path)).toEqual(["/w/a.md"]);
    expect(t.workspace.getState().status).toBe("Abierto: /w/a.md");
  });

  it.each([
    { how: "from the tree", open: (t: ReturnType<typeof setUp>) => t.workspace.openPath("/w/a.md") },
    {
      how: "from the dialog",
      open: (t: ReturnType<typeof setUp>) => {
        t.host.answers.file.push("/w/a.md");
        return t.workspace.handleOpenDialog();
      },
    },
  ])("$how: the document shows at once, the recent file and the status once it is on screen", async ({ open }) => {
    let shown: () => void = () => undefined;
    const t = setUp({ afterShown: () => new Promise<void>((resolve) => (shown = resolve)) });
    t.host.disk.set("/w/a.md", "hola");
    t.workspace.setStatus("Listo");
    const opening = open(t);
    await settle();
    expect(t.focused().activeDocId).toBe(t.doc("/w/a.md")?.id);
    expect(t.host.cmds()).not.toContain("pushRecent");
    expect(t.workspace.getState()).toMatchObject({ status: "Listo", recents: [] });
    shown();
    await opening;
    expect(t.host.cmds().at(-1)).toBe("pushRecent");
    expect(t.workspace.getState().recents.map((r) => r.path)).toEqual(["/w/a.md"]);
    expect(t.workspace.getState().status).toBe("Abierto: /w/a.md");
  });

  it("saving an untitled document records its file without waiting for a frame", async () => {
    const t = setUp({ afterShown: () => new Promise<void>(() => undefined) });
    t.workspace.handleNewDoc();
    t.host.answers.save.push("/w/nuevo.md");
    await t.workspace.handleSave();
    expect(t.workspace.getState().recents.map((r) => r.path)).toEqual(["/w/nuevo.md"]);
    expect(t.workspace.getState().status).toBe("Guardado: /w/nuevo.md");
  });

  it("a cancelled open dialog changes nothing, not even the status", async () => {
    const t = setUp();
    t.workspace.setStatus("Guardado: /w/b.md");
    const before = t.workspace.getState();
    const docsBefore = t.documents.snapshot();
    t.host.answers.file.push(null);
    await t.workspace.handleOpenDialog();
    expect(t.workspace.getState()).toBe(before);
    expect(t.documents.snapshot()).toBe(docsBefore);
    expect(t.host.cmds()).toEqual(["pickFile"]);
  });

  it.each([
    { how: "the picker fails", answer: { fail: "sin diálogo" }, status: "Error al abrir: sin diálogo" },
    {
      how: "the read fails",
      answer: "/w/gone.md",
      status: "Error al abrir: no se pudo leer /w/gone.md: No such file or directory (os error 2)",
    },
  ])("from the dialog, when $how: the status says so and no document is added", async ({ answer, status }) => {
    const t = setUp();
    t.host.answers.file.push(answer);
    await t.workspace.handleOpenDialog();
    expect(t.workspace.getState()).toMatchObject({ status, recents: [] });
    expect(t.docs()).toEqual([]);
    expect(t.host.cmds()).not.toContain("pushRecent");
  });

  it("from the dialog, a file that is already open keeps its edits, is shown in the focused group and goes to the recents", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "disco");
    t.documents.updateContents(a, "editado");
    t.groups.dispatch({ type: "SPLIT" });
    await t.open("/w/b.md");
    t.host.answers.file.push("/w/a.md");
    t.host.calls.length = 0;
    await t.workspace.handleOpenDialog();
    expect(t.host.cmds()).toEqual(["pickFile", "readFile", "pushRecent"]);
    expect(t.docs().filter((d) => d.path === "/w/a.md")).toMatchObject([{ id: a, contents: "editado", dirty: true }]);
    expect(t.focused()).toMatchObject({ id: "2", activeDocId: a });
    expect(t.workspace.getState().recents[0]?.path).toBe("/w/a.md");
    expect(t.workspace.getState().status).toBe("Abierto: /w/a.md");
  });

  it("from the dialog, the already open document that is the store's active one is still shown in the focused group", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md");
    t.groups.dispatch({ type: "SPLIT" });
    expect(t.documents.snapshot().activeId).toBe(a);
    t.host.answers.file.push("/w/a.md");
    await t.workspace.handleOpenDialog();
    expect(t.focused()).toMatchObject({ id: "2", docIds: [a], activeDocId: a });
  });

  it("by path, a file that is not open is read, registered and reported", async () => {
    const t = setUp();
    t.host.disk.set("/w/a.md", "x");
    await t.workspace.openPath("/w/a.md");
    expect(t.host.cmds()).toEqual(["readFile", "pushRecent"]);
    expect(t.workspace.getState().status).toBe("Abierto: /w/a.md");
  });

  it("by path, an open file is shown in the focused group without reading it and without touching recents or status", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md");
    t.groups.dispatch({ type: "SPLIT" });
    t.workspace.setStatus("Listo");
    const before = t.workspace.getState();
    t.host.calls.length = 0;
    await t.workspace.openPath("/w/a.md");
    expect(t.host.calls).toEqual([]);
    expect(t.workspace.getState()).toBe(before);
    expect(t.focused()).toMatchObject({ id: "2", activeDocId: a });
  });

  it("by path, a file that cannot be read reports the host's message", async () => {
    const t = setUp();
    await t.workspace.openPath("/w/gone.md");
    expect(t.workspace.getState().status).toBe(
      "Error al abrir: no se pudo leer /w/gone.md: No such file or directory (os error 2)",
    );
    expect(t.docs()).toEqual([]);
  });

  it("an untitled path is never read", async () => {
    const t = setUp();
    await t.workspace.handleOpenFile("untitled://1-1");
    expect(t.host.calls).toEqual([]);
  });

  it("a failing push_recent keeps the recent files and still opens the file", async () => {
    const t = setUp();
    t.workspace.setRecents([{ path: "/old.md", name: "old.md", openedAt: 1 }]);
    t.host.failures.set("pushRecent", "no se pudo escribir workspace.json: solo lectura");
    await t.open("/w/a.md");
    expect(t.workspace.getState().recents.map((r) => r.path)).toEqual(["/old.md"]);
    expect(t.workspace.getState().status).toBe("Abierto: /w/a.md");
  });

  it("the document takes the path of the host's reply", async () => {
    const t = setUp();
    const host: WorkspaceHost = { ...t.host, readFile: async (path) => ({ path: `${path}.real`, contents: "" }) };
    const ws = createWorkspace({ host, documents: t.documents, groups: t.groups, confirmClose: () => true });
    await ws.openPath("/w/a.md");
    expect(t.docs().map((d) => d.path)).toEqual(["/w/a.md.real"]);
    expect(ws.getState().status).toBe("Abierto: /w/a.md.real");
  });

  it("showDocument shows an open document in the focused group", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md");
    const b = await t.open("/w/b.md");
    t.workspace.showDocument(a);
    expect(t.focused()).toMatchObject({ docIds: [a, b], activeDocId: a });
  });
});

describe("new documents", () => {
  it("are empty, clean, shown at the end of the focused group, and touch neither disk, recents nor status", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md");
    const before = t.workspace.getState();
    t.host.calls.length = 0;
    t.workspace.handleNewDoc();
    const made = t.docs()[1]!;
    expect(made).toMatchObject({ contents: "", dirty: false });
    expect(made.path.startsWith("untitled://")).toBe(true);
    expect(t.focused()).toMatchObject({ docIds: [a, made.id], activeDocId: made.id });
    expect(t.workspace.getState()).toBe(before);
    expect(t.host.calls).toEqual([]);
  });
});

describe("saving", () => {
  it("a document with a file writes its contents, clears the dirty mark and reports; recents do not change", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "uno");
    t.documents.updateContents(a, "dos");
    const recents = t.workspace.getState().recents;
    t.host.calls.length = 0;
    await t.workspace.handleSave();
    expect(t.host.calls).toEqual([{ cmd: "writeFile", args: ["/w/a.md", "dos"] }]);
    expect(t.host.disk.get("/w/a.md")).toBe("dos");
    expect(t.doc("/w/a.md")?.dirty).toBe(false);
    expect(t.workspace.getState()).toMatchObject({ status: "Guardado: /w/a.md", recents });
  });

  it.each([
    { answer: true, written: "dos", dirty: false },
    { answer: false, written: "uno", dirty: true },
  ])("asks before replacing the file first; answer $answer leaves $written on disk", async ({ answer, written, dirty }) => {
    const asked: string[] = [];
    const t = setUp({
      beforeOverwrite: async (docId) => {
        asked.push(docId);
        return answer;
      },
    });
    const a = await t.open("/w/a.md", "uno");
    t.documents.updateContents(a, "dos");
    await t.workspace.handleSave();
    expect(asked).toEqual([a]);
    expect(t.host.disk.get("/w/a.md")).toBe(written);
    expect(t.doc("/w/a.md")?.dirty).toBe(dirty);
  });

  it("without a focused document does nothing", async () => {
    const t = setUp();
    await t.open("/w/a.md");
    t.groups.dispatch({ type: "SPLIT" });
    const before = t.workspace.getState();
    t.host.calls.length = 0;
    await t.workspace.handleSave();
    expect(t.host.calls).toEqual([]);
    expect(t.workspace.getState()).toBe(before);
  });

  it("a failed write shows the host's message and keeps the document dirty", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "uno");
    t.documents.updateContents(a, "dos");
    t.host.failures.set("writeFile", "no se pudo escribir /w/a.md: Permission denied (os error 13)");
    await t.workspace.handleSave();
    expect(t.workspace.getState().status).toBe("Error al guardar: no se pudo escribir /w/a.md: Permission denied (os error 13)");
    expect(t.doc("/w/a.md")).toMatchObject({ contents: "dos", dirty: true });
    expect(t.host.disk.get("/w/a.md")).toBe("uno");
  });

  it("edits typed during the write: the file gets the contents of the moment the save began, the document stays dirty", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "uno");
    t.documents.updateContents(a, "dos");
    t.host.hold("writeFile");
    const saving = t.workspace.handleSave();
    await settle();
    t.documents.updateContents(a, "dos y tres");
    await t.host.release("writeFile");
    await saving;
    expect(t.host.disk.get("/w/a.md")).toBe("dos");
    expect(t.doc("/w/a.md")).toMatchObject({ contents: "dos y tres", dirty: true });
    expect(t.workspace.getState().status).toBe("Guardado: /w/a.md");
  });

  it("an edit undone during the write leaves the document clean, since it matches the file", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "uno");
    t.documents.updateContents(a, "dos");
    t.host.hold("writeFile");
    const saving = t.workspace.handleSave();
    await settle();
    t.documents.updateContents(a, "dos!");
    t.documents.updateContents(a, "dos");
    await t.host.release("writeFile");
    await saving;
    expect(t.doc("/w/a.md")?.dirty).toBe(false);
  });

  describe("an untitled document", () => {
    async function untitled(t: ReturnType<typeof setUp>, contents: string) {
      t.workspace.handleNewDoc();
      const id = t.focused().activeDocId!;
      t.documents.updateContents(id, contents);
      return id;
    }

    it("asks for a path with the Markdown filter, writes, and is replaced by the file's clean document at the end of the tabs", async () => {
      const t = setUp();
      const a = await t.open("/w/a.md");
      const u = await untitled(t, "nuevo");
      const b = await t.open("/w/b.md");
      t.workspace.showDocument(u);
      t.host.answers.save.push("/w/nuevo.md");
      t.host.calls.length = 0;
      await t.workspace.handleSave();
      expect(t.host.calls).toEqual([
        { cmd: "pickSavePath", args: [[MARKDOWN_FILTER], null] },
        { cmd: "writeFile", args: ["/w/nuevo.md", "nuevo"] },
        { cmd: "pushRecent", args: ["/w/nuevo.md"] },
      ]);
      const saved = t.doc("/w/nuevo.md")!;
      expect(saved).toMatchObject({ contents: "nuevo", dirty: false, name: "nuevo.md" });
      expect(t.docs().some((d) => d.id === u)).toBe(false);
      expect(t.focused()).toMatchObject({ docIds: [a, b, saved.id], activeDocId: saved.id });
      expect(t.workspace.getState().recents[0]?.path).toBe("/w/nuevo.md");
      expect(t.workspace.getState().status).toBe("Guardado: /w/nuevo.md");
    });

    it.each([
      { target: "a new file", path: "/w/nuevo.md", keepsView: true },
      { target: "the file of an open document", path: "/w/a.md", keepsView: false },
    ])("saved to $target, the file's document is announced as continuing it", async ({ path, keepsView }) => {
      const seen: { from: string; to: string }[] = [];
      const t = setUp({ continued: (from, to) => seen.push({ from, to }) });
      const a = await t.open("/w/a.md", "viejo");
      t.documents.setViewState(a, { cursor: 1 });
      const u = await untitled(t, "nuevo texto");
      const where = { cursor: 6, scrollTop: 40, line: 1, column: 7, splitLayout: { editor: 30, preview: 70 } };
      t.documents.setViewState(u, where);
      t.host.answers.save.push(path);
      await t.workspace.handleSave();
      const saved = t.doc(path)!;
      expect(seen).toEqual([{ from: u, to: saved.id }]);
      expect(saved.viewState).toEqual(keepsView ? where : { cursor: 1 });
    });

    it("a cancelled save dialog changes nothing, not even the status", async () => {
      const t = setUp();
      const u = await untitled(t, "nuevo");
      const before = t.workspace.getState();
      const docsBefore = t.documents.snapshot();
      t.host.answers.save.push(null);
      await t.workspace.handleSave();
      expect(t.workspace.getState()).toBe(before);
      expect(t.documents.snapshot()).toBe(docsBefore);
      expect(t.focused().activeDocId).toBe(u);
      expect(t.host.cmds()).toEqual(["pickSavePath"]);
    });

    it.each([
      { how: "the save dialog fails", answer: { fail: "sin diálogo" }, status: "Error al guardar: sin diálogo" },
      {
        how: "the write fails",
        answer: "/ro/nuevo.md",
        status: "Error al guardar: no se pudo escribir /ro/nuevo.md: Read-only file system (os error 30)",
      },
    ])("when $how, it stays untitled and dirty", async ({ answer, status }) => {
      const t = setUp();
      const u = await untitled(t, "nuevo");
      t.host.answers.save.push(answer);
      if (typeof answer === "string") t.host.failures.set("writeFile", `no se pudo escribir ${answer}: Read-only file system (os error 30)`);
      await t.workspace.handleSave();
      expect(t.workspace.getState().status).toBe(status);
      expect(t.docs()).toMatchObject([{ id: u, contents: "nuevo", dirty: true }]);
      expect(t.workspace.getState().recents).toEqual([]);
    });

    it("edits typed during the write move to the file's document, which stays dirty", async () => {
      const t = setUp();
      const u = await untitled(t, "uno");
      t.host.answers.save.push("/w/n.md");
      t.host.hold("writeFile");
      const saving = t.workspace.handleSave();
      await settle();
      t.documents.updateContents(u, "uno dos");
      await t.host.release("writeFile");
      await saving;
      expect(t.host.disk.get("/w/n.md")).toBe("uno");
      expect(t.docs()).toMatchObject([{ path: "/w/n.md", contents: "uno dos", dirty: true }]);
    });

    // With unsaved changes in that document the user is asked first: see replace.test.ts.
    it("saved to the path of an open clean document: that document takes the written contents and is clean; one document per path", async () => {
      const t = setUp();
      const a = await t.open("/w/a.md", "viejo");
      await untitled(t, "nuevo");
      t.host.answers.save.push("/w/a.md");
      await t.workspace.handleSave();
      expect(t.host.disk.get("/w/a.md")).toBe("nuevo");
      expect(t.docs()).toMatchObject([{ id: a, path: "/w/a.md", contents: "nuevo", dirty: false }]);
      expect(t.focused()).toMatchObject({ docIds: [a], activeDocId: a });
      expect(t.workspace.getState().status).toBe("Guardado: /w/a.md");
    });
  });
});

describe("overlapping workflows", () => {
  it("an open that ends during a save: both finish, the save keeps its document, the last report wins", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "uno");
    t.documents.updateContents(a, "dos");
    t.host.disk.set("/w/b.md", "be");
    t.host.hold("writeFile");
    const saving = t.workspace.handleSave();
    await settle();
    await t.workspace.openPath("/w/b.md");
    expect(t.workspace.getState().status).toBe("Abierto: /w/b.md");
    await t.host.release("writeFile");
    await saving;
    expect(t.doc("/w/a.md")).toMatchObject({ dirty: false });
    expect(t.doc("/w/b.md")).toMatchObject({ contents: "be" });
    expect(t.workspace.getState().status).toBe("Guardado: /w/a.md");
  });

  it("two opens of the same file at once make one document", async () => {
    const t = setUp();
    t.host.disk.set("/w/a.md", "x");
    t.host.hold("readFile");
    const first = t.workspace.openPath("/w/a.md");
    const second = t.workspace.openPath("/w/a.md");
    await settle();
    await t.host.release("readFile");
    await t.host.release("readFile");
    await Promise.all([first, second]);
    expect(t.docs().map((d) => d.path)).toEqual(["/w/a.md"]);
  });

  it("a save whose document was closed during the write still reports, and no document comes back", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "uno");
    t.host.hold("writeFile");
    const saving = t.workspace.handleSave();
    await settle();
    t.workspace.handleCloseDoc(a);
    await t.host.release("writeFile");
    await saving;
    expect(t.docs()).toEqual([]);
    expect(t.workspace.getState().status).toBe("Guardado: /w/a.md");
  });
});

describe("closing a document", () => {
  it.each([
    { dirty: false, confirmClose: true, asks: false },
    { dirty: false, confirmClose: false, asks: false },
    { dirty: true, confirmClose: true, asks: true },
    { dirty: true, confirmClose: false, asks: false },
  ])("dirty $dirty with confirmClose $confirmClose asks: $asks", async ({ dirty, confirmClose, asks }) => {
    const t = setUp({ confirmClose });
    const a = await t.open("/w/a.md", "uno");
    if (dirty) t.documents.updateContents(a, "dos");
    t.workspace.handleCloseDoc(a);
    if (asks) {
      expect(t.workspace.getState().pendingClose).toEqual({ id: a, name: "a.md" });
      expect(t.docs()).toHaveLength(1);
    } else {
      expect(t.workspace.getState().pendingClose).toBeNull();
      expect(t.docs()).toEqual([]);
    }
  });

  it("the answers: closing without saving closes it, cancelling keeps it as it was", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "uno");
    const b = await t.open("/w/b.md", "uno");
    t.documents.updateContents(a, "a2");
    t.documents.updateContents(b, "b2");
    t.workspace.handleCloseDoc(a);
    t.workspace.handleCancelClose();
    expect(t.workspace.getState().pendingClose).toBeNull();
    expect(t.doc("/w/a.md")).toMatchObject({ contents: "a2", dirty: true });
    t.workspace.handleCloseDoc(b);
    t.workspace.handleConfirmClose();
    expect(t.workspace.getState().pendingClose).toBeNull();
    expect(t.docs().map((d) => d.id)).toEqual([a]);
    expect(t.focused().docIds).toEqual([a]);
  });

  it("confirming with nothing pending does nothing", async () => {
    const t = setUp();
    await t.open("/w/a.md");
    const before = t.documents.snapshot();
    t.workspace.handleConfirmClose();
    expect(t.documents.snapshot()).toBe(before);
  });

  it("a dirty untitled document is asked about as «Sin título.md»", () => {
    const t = setUp();
    t.workspace.handleNewDoc();
    const id = t.focused().activeDocId!;
    t.documents.updateContents(id, "x");
    t.workspace.handleClose();
    expect(t.workspace.getState().pendingClose).toEqual({ id, name: "Sin título.md" });
  });

  it("a new document closed without typing is closed without a question", () => {
    const t = setUp();
    t.workspace.handleNewDoc();
    t.workspace.handleClose();
    expect(t.docs()).toEqual([]);
    expect(t.workspace.getState().pendingClose).toBeNull();
  });

  it("an unknown identifier and the close action on an empty focused group do nothing", async () => {
    const t = setUp();
    await t.open("/w/a.md");
    t.groups.dispatch({ type: "SPLIT" });
    const before = t.documents.snapshot();
    t.workspace.handleCloseDoc("doc-99");
    t.workspace.handleClose();
    expect(t.documents.snapshot()).toBe(before);
  });

  it("the close action closes the focused group's document, not the store's active one", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md");
    t.groups.dispatch({ type: "SPLIT" });
    const b = await t.open("/w/b.md");
    t.groups.dispatch({ type: "FOCUS_GROUP", groupId: "1" });
    t.workspace.handleClose();
    expect(t.docs().map((d) => d.id)).toEqual([b]);
    expect(a).not.toBe(b);
  });

  it("the setting is read when the close is asked for", async () => {
    const t = setUp({ confirmClose: true });
    const a = await t.open("/w/a.md");
    t.documents.updateContents(a, "x");
    t.setConfirmClose(false);
    t.workspace.handleCloseDoc(a);
    expect(t.docs()).toEqual([]);
  });
});

describe("the save dialog of an untitled document", () => {
  it.each([
    { root: null, folder: null, why: "without a workspace root it starts in the home folder" },
    { root: "/w", folder: "/w/", why: "it starts in the workspace root" },
  ])("$why", async ({ root, folder }) => {
    const t = setUp();
    t.host.root = root;
    if (root !== null) t.host.trees.set(root, []);
    await t.workspace.loadWorkspace();
    t.workspace.handleNewDoc();
    t.documents.updateContents(t.focused().activeDocId!, "x");
    t.host.answers.save.push(null);
    await t.workspace.handleSave();
    expect(t.host.calls.find((c) => c.cmd === "pickSavePath")?.args).toEqual([[MARKDOWN_FILTER], folder]);
  });

  it.each([
    { typed: "/w/notas", written: "/w/notas.md" },
    { typed: "/w/notas.txt", written: "/w/notas.txt" },
    { typed: "/w/notas.markdown", written: "/w/notas.markdown" },
  ])("a name typed as $typed is written as $written", async ({ typed, written }) => {
    const t = setUp();
    t.workspace.handleNewDoc();
    t.documents.updateContents(t.focused().activeDocId!, "x");
    t.host.answers.save.push(typed);
    await t.workspace.handleSave();
    expect([...t.host.disk.keys()]).toEqual([written]);
    expect(t.docs()).toMatchObject([{ path: written, dirty: false }]);
    expect(t.workspace.getState().status).toBe(`Guardado: ${written}`);
  });

  it("a bare name whose .md file exists asks the dialog again under the full name, so it asks about that file", async () => {
    const t = setUp();
    t.host.disk.set("/w/notas.md", "lo que había");
    t.workspace.handleNewDoc();
    t.documents.updateContents(t.focused().activeDocId!, "nuevo");
    t.host.answers.save.push("/w/notas", null);
    await t.workspace.handleSave();
    expect(t.host.calls.filter((c) => c.cmd === "pickSavePath").map((c) => c.args[1])).toEqual([null, "/w/notas.md"]);
    expect(t.host.disk.get("/w/notas.md")).toBe("lo que había");
    expect(t.docs()).toMatchObject([{ contents: "nuevo", dirty: true }]);

    t.host.answers.save.push("/w/notas", "/w/notas.md");
    await t.workspace.handleSave();
    expect(t.host.disk.get("/w/notas.md")).toBe("nuevo");
  });
});

describe("the close question's «Guardar»", () => {
  it("saves a document with a file, then closes it", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "uno");
    t.documents.updateContents(a, "dos");
    t.workspace.handleCloseDoc(a);
    await t.workspace.handleSaveAndClose();
    expect(t.host.disk.get("/w/a.md")).toBe("dos");
    expect(t.docs()).toEqual([]);
    expect(t.workspace.getState().pendingClose).toBeNull();
  });

  it("asks a path for an untitled document, saves it there and closes it", async () => {
    const t = setUp();
    t.workspace.handleNewDoc();
    const u = t.focused().activeDocId!;
    t.documents.updateContents(u, "nuevo");
    t.workspace.handleCloseDoc(u);
    t.host.answers.save.push("/w/nuevo.md");
    await t.workspace.handleSaveAndClose();
    expect(t.host.disk.get("/w/nuevo.md")).toBe("nuevo");
    expect(t.docs()).toEqual([]);
    expect(t.workspace.getState().recents[0]?.path).toBe("/w/nuevo.md");
  });

  it.each([
    { how: "the save dialog is cancelled", answer: null, failure: null },
    { how: "the write fails", answer: "/ro/n.md", failure: "no se pudo escribir /ro/n.md: Read-only file system (os error 30)" },
  ])("when $how, the document stays open with its changes", async ({ answer, failure }) => {
    const t = setUp();
    t.workspace.handleNewDoc();
    const u = t.focused().activeDocId!;
    t.documents.updateContents(u, "nuevo");
    t.workspace.handleCloseDoc(u);
    t.host.answers.save.push(answer);
    if (failure !== null) t.host.failures.set("writeFile", failure);
    await t.workspace.handleSaveAndClose();
    expect(t.docs()).toMatchObject([{ id: u, contents: "nuevo", dirty: true }]);
    if (failure !== null) expect(t.workspace.getState().status).toBe(`Error al guardar: ${failure}`);
  });
});

describe("saving every unsaved document", () => {
  it("saves them in order, asking a path for each untitled one while it is shown; clean ones are not written", async () => {
    const t = setUp();
    const a = await t.open("/w/a.md", "a");
    t.documents.updateContents(a, "a2");
    await t.open("/w/b.md", "b");
    t.workspace.handleNewDoc();
    const u = t.focused().activeDocId!;
    t.documents.updateContents(u, "u");
    await t.workspace.showDocument(a);
    let shownWhenAsked: string | null = null;
    const ask = t.host.pickSavePath;
    t.host.pickSavePath = (filters, folder) => {
      shownWhenAsked = t.focused().activeDocId;
      return ask(filters, folder);
    };
    t.host.answers.save.push("/w/u.md");
    expect(await t.workspace.saveAllUnsaved()).toBe(true);
    expect(shownWhenAsked).toBe(u);
    expect(t.host.cmds().filter((c) => c === "writeFile")).toHaveLength(2);
    expect(t.host.disk.get("/w/a.md")).toBe("a2");
    expect(t.host.disk.get("/w/u.md")).toBe("u");
    expect(t.docs().every((d) => !d.dirty)).toBe(true);
  });

  it("stops at the first document that is not saved and says so", async () => {
    const t = setUp();
    t.workspace.handleNewDoc();
    t.documents.updateContents(t.focused().activeDocId!, "u");
    const b = await t.open("/w/b.md", "b");
    t.documents.updateContents(b, "b2");
    t.host.answers.save.push(null);
    expect(await t.workspace.saveAllUnsaved()).toBe(false);
    expect(t.host.cmds()).not.toContain("writeFile");
    expect(t.docs().filter((d) => d.dirty)).toHaveLength(2);
  });
});

describe("a new document saved inside the workspace root", () => {
  it.each([
    { target: "/w/sub/nuevo.md", relisted: true },
    { target: "/otra/nuevo.md", relisted: false },
  ])("saved to $target: the root is listed again $relisted", async ({ target, relisted }) => {
    const t = setUp();
    t.host.root = "/w";
    t.host.trees.set("/w", []);
    await t.workspace.loadWorkspace();
    t.host.trees.set("/w", [file("/w/sub/nuevo.md")]);
    t.workspace.handleNewDoc();
    t.documents.updateContents(t.focused().activeDocId!, "x");
    t.host.answers.save.push(target);
    await t.workspace.handleSave();
    expect(t.workspace.getState().tree).toEqual(relisted ? [file("/w/sub/nuevo.md")] : []);
  });
});
