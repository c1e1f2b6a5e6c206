import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { isUntitled, untitledPath } from "../documents/paths";
import { createDocumentStore, type DocumentStore } from "../documents/store";
import { createEditorGroups, type EditorGroupsStore } from "../groups/editorGroups";
import { createFakeHost, type FakeHost } from "./fakeHost";
import { LAYOUT_ID, type DocDraft, type LayoutDraft } from "./records";
import { restoreSession, restoreStatus } from "./restore";

let host: FakeHost;
let documents: DocumentStore;
let groups: EditorGroupsStore;

beforeEach(() => {
  host = createFakeHost();
  documents = createDocumentStore();
  groups = createEditorGroups(documents, "split");
});
afterEach(() => groups.dispose());

const put = (id: string, value: DocDraft | LayoutDraft | object) => host.drafts.set(id, JSON.stringify(value));
const doc = (path: string | null, contents: string, version: string | null = null): DocDraft => ({
  kind: "doc",
  path,
  contents,
  version,
  viewState: { cursor: 1 },
});
const summary = () =>
  documents.snapshot().docs.map((d) => ({
    path: isUntitled(d.path) ? "untitled" : d.path,
    contents: d.contents,
    dirty: d.dirty,
  }));

describe("restoring drafts", () => {
  it("brings an untitled draft back dirty, with its text and view state", async () => {
    put("u1", doc(null, "texto sin guardar"));
    const result = await restoreSession({ host, documents, groups });
    expect(summary()).toEqual([{ path: "untitled", contents: "texto sin guardar", dirty: true }]);
    expect(documents.snapshot().docs[0]!.viewState).toEqual({ cursor: 1 });
    expect(result.status).toBe("Se recuperó 1 documento sin guardar de la sesión anterior");
    expect([...result.draftIds.values()]).toEqual(["u1"]);
  });

  it.each([
    {
      name: "file unchanged: the draft over it",
      disk: "original" as string | null,
      change: null as string | null,
      expected: [{ path: "/n/a.md", contents: "editado", dirty: true }],
      copies: 0,
    },
    {
      name: "file changed: the file as it is, the draft beside it",
      disk: "original",
      change: "de otro programa",
      expected: [
        { path: "/n/a.md", contents: "de otro programa", dirty: false },
        { path: "untitled", contents: "editado", dirty: true },
      ],
      copies: 1,
    },
    {
      name: "file deleted: the draft as untitled",
      disk: "original",
      change: "<deleted>",
      expected: [{ path: "untitled", contents: "editado", dirty: true }],
      copies: 1,
    },
  ])("$name", async ({ disk, change, expected, copies }) => {
    host.files.set("/n/a.md", disk!);
    const version = await host.fileVersion("/n/a.md");
    if (change === "<deleted>") host.files.delete("/n/a.md");
    else if (change !== null) host.files.set("/n/a.md", change);
    put("d1", doc("/n/a.md", "editado", version));
    const result = await restoreSession({ host, documents, groups });
    expect(summary()).toEqual(expected);
    expect(result.copies).toBe(copies);
    expect(result.restored).toBe(1);
    expect(host.files.get("/n/a.md")).toBe(change === "<deleted>" ? undefined : (change ?? disk));
  });

  it("two drafts of one unchanged file: the second comes back beside the first, not over it", async () => {
    host.files.set("/n/a.md", "original");
    const version = await host.fileVersion("/n/a.md");
    put("d1", doc("/n/a.md", "primera versión", version));
    put("d2", doc("/n/a.md", "segunda versión", version));
    const result = await restoreSession({ host, documents, groups });
    expect(summary()).toEqual([
      { path: "/n/a.md", contents: "primera versión", dirty: true },
      { path: "untitled", contents: "segunda versión", dirty: true },
    ]);
    expect(result.restored).toBe(2);
    expect(result.copies).toBe(1);
  });

  // A file read as Windows-1252 comes back in it, so that saving it does not
  // turn it into UTF-8 behind the user's back.
  it.each([
    { name: "draft over the unchanged file", change: false, tab: false, expected: [["/n/a.md", "año editado"]] },
    { name: "file changed: the file read in its encoding", change: true, tab: false, expected: [["/n/a.md", "años"], ["untitled", "año editado"]] },
    { name: "saved tab of the layout", change: false, tab: true, expected: [["/n/a.md", "año"]] },
  ])("a Windows-1252 file keeps its encoding: $name", async ({ change, tab, expected }) => {
    host.files.set("/n/a.md", "año");
    host.windows1252.add("/n/a.md");
    const version = await host.fileVersion("/n/a.md");
    if (change) host.files.set("/n/a.md", "años");
    if (tab) {
      put("u1", doc(null, "otro"));
      put(LAYOUT_ID, {
        kind: "layout",
        focused: "1",
        groups: [{ id: "1", mode: "split", tabs: [{ path: "/n/a.md", viewState: {}, encoding: "windows-1252" }], active: 0 }],
      });
    } else {
      put("d1", { ...doc("/n/a.md", "año editado", version), encoding: "windows-1252" });
    }
    await restoreSession({ host, documents, groups });
    const shown = documents
      .snapshot()
      .docs.filter((d) => d.contents !== "otro")
      .map((d) => [isUntitled(d.path) ? "untitled" : d.path, d.contents]);
    expect(shown).toEqual(expected);
    const file = documents.snapshot().docs.find((d) => d.path === "/n/a.md")!;
    expect(file.encoding).toBe("windows-1252");
  });

  it("rebuilds tabs, groups, view modes and focus from the layout", async () => {
    host.files.set("/n/limpio.md", "limpio");
    put("d1", doc(null, "uno"));
    put("d2", doc(null, "dos"));
    put(LAYOUT_ID, {
      kind: "layout",
      focused: "2",
      groups: [
        { id: "1", mode: "editor", tabs: [{ path: "/n/limpio.md", viewState: {} }, { draft: "d1" }, { untitled: true }], active: 1 },
        { id: "2", mode: "preview", tabs: [{ draft: "d2" }, { draft: "d1" }, { path: "/n/falta.md", viewState: {} }], active: 0 },
      ],
    });
    const result = await restoreSession({ host, documents, groups });
    const names = new Map(documents.snapshot().docs.map((d) => [d.id, isUntitled(d.path) ? d.contents || "vacío" : d.path]));
    const state = groups.getState();
    expect(state.groups.map((g) => ({ mode: g.mode, tabs: g.docIds.map((id) => names.get(id)), shown: names.get(g.activeDocId!) }))).toEqual([
      { mode: "editor", tabs: ["/n/limpio.md", "uno", "vacío"], shown: "uno" },
      { mode: "preview", tabs: ["dos", "uno"], shown: "dos" },
    ]);
    expect(state.focusedGroupId).toBe(state.groups[1]!.id);
    expect(result.restored).toBe(2);
    expect(result.status).toBe("Se recuperaron 2 documentos sin guardar de la sesión anterior");
  });

  it("restores nothing from a layout alone, and tells about damaged drafts", async () => {
    put(LAYOUT_ID, { kind: "layout", focused: "1", groups: [{ id: "1", mode: "split", tabs: [{ untitled: true }], active: 0 }] });
    host.skipped = 2;
    const result = await restoreSession({ host, documents, groups });
    expect(documents.snapshot().docs).toEqual([]);
    expect(result.status).toBe("2 borradores dañados no se pudieron recuperar");
  });

  it("replaces the empty document opened at start, and keeps one the user typed in", async () => {
    const empty = documents.openDocument(untitledPath(), "");
    put("d1", doc(null, "recuperado"));
    await restoreSession({ host, documents, groups });
    expect(documents.snapshot().docs.some((d) => d.id === empty)).toBe(false);

    const typed = documents.openDocument(untitledPath(), "");
    documents.updateContents(typed, "nuevo");
    await restoreSession({ host, documents, groups });
    expect(documents.snapshot().docs.some((d) => d.id === typed)).toBe(true);
  });

  it("skips records that are not drafts and lists them for removal", async () => {
    put("d1", doc(null, "bueno"));
    put("raro", { kind: "doc", contents: 5 });
    put("otro", { hola: true });
    const result = await restoreSession({ host, documents, groups });
    expect(summary()).toEqual([{ path: "untitled", contents: "bueno", dirty: true }]);
    expect(result.unused.sort()).toEqual(["otro", "raro"]);
  });
});

describe("restore status", () => {
  it.each([
    [0, 0, 0, null],
    [1, 0, 0, "Se recuperó 1 documento sin guardar de la sesión anterior"],
    [3, 1, 0, "Se recuperaron 3 documentos sin guardar de la sesión anterior; 1 cambió en el disco y se abrió como copia sin título"],
    [2, 2, 1, "Se recuperaron 2 documentos sin guardar de la sesión anterior; 2 cambiaron en el disco y se abrieron como copias sin título; 1 borrador dañado no se pudo recuperar"],
  ])("%i restored, %i copies, %i skipped", (restored, copies, skipped, text) => {
    expect(restoreStatus(restored, copies, skipped)).toBe(text);
  });
});
