import { describe, expect, it, vi } from "vitest";
import { createDocumentStore } from "../documents/store";
import { createEditorGroups } from "../groups/editorGroups";
import type { TextEncoding } from "../host";
import { recordingHost } from "./testHost";
import { createWorkspace } from "./workspace";

const PATH = "/w/carta.md";
const TEXT = "¡Cigüeña!\r\n";

function setUp(answer: TextEncoding | null | undefined) {
  const host = recordingHost();
  host.legacy.set(PATH, TEXT);
  const documents = createDocumentStore();
  const groups = createEditorGroups(documents, "split");
  const askEncoding = vi.fn(async () => answer ?? null);
  const workspace = createWorkspace({
    host,
    documents,
    groups,
    confirmClose: () => true,
    ...(answer !== undefined ? { askEncoding } : {}),
  });
  const doc = () => documents.snapshot().docs.find((d) => d.path === PATH);
  return { host, documents, workspace, askEncoding, doc };
}

describe("a file that is not UTF-8", () => {
  it("opened as Windows-1252 is saved back in Windows-1252", async () => {
    const t = setUp("windows-1252");
    await t.workspace.openPath(PATH);
    expect(t.askEncoding).toHaveBeenCalledWith(PATH);
    expect(t.doc()).toMatchObject({ contents: TEXT, encoding: "windows-1252", dirty: false });
    expect(t.workspace.getState().status).toBe(`Abierto en Windows-1252: ${PATH}`);

    t.documents.updateContents(t.doc()!.id, TEXT + "más\r\n");
    await t.workspace.handleSave();
    expect(t.host.calls.at(-1)).toEqual({ cmd: "writeFileAs", args: [PATH, TEXT + "más\r\n", "windows-1252"] });
    expect(t.doc()!.dirty).toBe(false);
  });

  it("converted to UTF-8 opens unsaved and is saved as UTF-8", async () => {
    const t = setUp("utf-8");
    await t.workspace.openPath(PATH);
    expect(t.doc()).toMatchObject({ contents: TEXT, dirty: true });
    expect(t.doc()!.encoding).toBeUndefined();
    await t.workspace.handleSave();
    expect(t.host.calls.at(-1)).toEqual({ cmd: "writeFile", args: [PATH, TEXT] });
  });

  it.each([
    ["the question is cancelled", null],
    ["nobody can ask", undefined],
  ] as const)("stays closed when %s, with the whole message", async (_name, answer) => {
    const t = setUp(answer);
    await t.workspace.openPath(PATH);
    expect(t.doc()).toBeUndefined();
    expect(t.workspace.getState().status).toBe(`Error al abrir: no se pudo leer ${PATH}: el archivo no está en UTF-8`);
    expect(t.host.cmds()).not.toContain("writeFile");
  });

  it("a failed save for a character Windows-1252 lacks keeps the document unsaved", async () => {
    const t = setUp("windows-1252");
    await t.workspace.openPath(PATH);
    t.documents.updateContents(t.doc()!.id, "✓");
    t.host.failures.set("writeFileAs", `no se pudo escribir ${PATH}: «✓» no existe en Windows-1252`);
    await t.workspace.handleSave();
    expect(t.doc()).toMatchObject({ contents: "✓", dirty: true });
    expect(t.workspace.getState().status).toBe(`Error al guardar: no se pudo escribir ${PATH}: «✓» no existe en Windows-1252`);
  });
});
