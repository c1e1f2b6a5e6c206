// Two documents, one path: every workflow that writes another text to the
// file of an open document, against that document clean or with unsaved
// changes, and both answers to the question.

import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { createDocumentStore } from "../documents/store";
import { isUntitled } from "../documents/paths";
import { createEditorGroups } from "../groups/editorGroups";
import { setTransport } from "../host";
import { downloadMarkdown, exportHtml, exportOfficeDocument, printDocument, type ExportSource } from "../export/flows";
import { serveAssetsFromDisk } from "../render/test-wasm";
import { recordingHost, settle } from "./testHost";
import { createWorkspace } from "./workspace";

beforeAll(() => {
  serveAssetsFromDisk();
});
afterEach(() => setTransport(null));

const FILE = "/w/informe.md";

function setUp() {
  const host = recordingHost();
  const documents = createDocumentStore();
  const groups = createEditorGroups(documents, "split");
  const workspace = createWorkspace({ host, documents, groups, confirmClose: () => true });
  const statuses: string[] = [];
  // The export flows talk to the host module: its transport writes to the same disk.
  let saveAnswer: string | null = null;
  setTransport(async ({ cmd, args }) => {
    const reply = (value: unknown) => JSON.stringify(value);
    switch (cmd) {
      case "dialog:save":
        return reply(saveAnswer);
      case "write_file":
        host.disk.set(args.path as string, args.contents as string);
        return reply(null);
      case "convert_to_office":
        host.disk.set(args.target as string, "PK\u0003\u0004 binario");
        return reply(args.target);
      case "path:temp_dir":
        return reply("/tmp");
      case "path:join":
        return reply((args.paths as string[]).join("/"));
      default:
        return reply(null);
    }
  });
  const docs = () => documents.snapshot().docs;
  const byPath = (path: string) => docs().find((d) => d.path === path);
  const focused = () => {
    const state = groups.getState();
    return state.groups.find((g) => g.id === state.focusedGroupId)!;
  };
  return {
    host,
    documents,
    workspace,
    docs,
    byPath,
    focused,
    statuses,
    answerSaveDialog: (path: string) => {
      saveAnswer = path;
      host.answers.save.push(path);
    },
  };
}

type T = ReturnType<typeof setUp>;

/** What each workflow writes and how it ends; `target` is the open document's path. */
interface Workflow {
  name: string;
  target: string;
  /** The written file is text the document can follow; false for an Office file. */
  text: boolean;
  run(t: T): Promise<void>;
}

const source = (t: T, markdown: string): ExportSource => ({
  markdown,
  docTitle: "informe.md",
  theme: "light",
  claimPath: t.workspace.claimPath,
});

const workflows: Workflow[] = [
  {
    name: "a new document saved under its name",
    target: FILE,
    text: true,
    run: async (t) => {
      t.workspace.handleNewDoc();
      t.documents.updateContents(t.focused().activeDocId!, "nota rápida");
      t.answerSaveDialog(FILE);
      await t.workspace.handleSave();
    },
  },
  {
    name: "a Markdown copy written over it",
    target: FILE,
    text: true,
    run: async (t) => {
      t.answerSaveDialog(FILE);
      await downloadMarkdown(source(t, "nota rápida"), (s) => t.statuses.push(s));
    },
  },
  {
    name: "an HTML export written over it",
    target: "/w/informe.html",
    text: true,
    run: async (t) => {
      t.answerSaveDialog("/w/informe.html");
      await exportHtml(source(t, "nota rápida"), (s) => t.statuses.push(s));
    },
  },
  {
    name: "the print file written over it",
    target: "/tmp/informe.html",
    text: true,
    run: (t) => printDocument(source(t, "nota rápida"), (s) => t.statuses.push(s)),
  },
  {
    name: "a Word export written over it",
    target: "/w/informe.docx",
    text: false,
    run: async (t) => {
      t.answerSaveDialog("/w/informe.docx");
      // What the converter wrote is no text to show.
      t.host.failures.set("readFile", "no se pudo leer /w/informe.docx: el archivo no es texto UTF-8");
      await exportOfficeDocument(source(t, "nota rápida"), "docx", (s) => t.statuses.push(s));
    },
  },
];

/** Opens the document that will be replaced, with unsaved changes when `dirty`. */
async function openTarget(t: T, path: string, dirty: boolean) {
  t.host.disk.set(path, "# Informe\n");
  await t.workspace.openPath(path);
  const id = t.byPath(path)!.id;
  t.documents.setViewState(id, { cursor: 4, line: 1, column: 5 });
  if (dirty) t.documents.updateContents(id, "# Informe\ncambios sin guardar\n");
  return id;
}

/** Runs the workflow, answering the question (if one comes) with `answer`; returns the names asked about. */
async function runAnswering(t: T, workflow: Workflow, answer: "cancel" | "replace"): Promise<string[]> {
  const asked: string[] = [];
  const stop = t.workspace.subscribe(() => {
    const pending = t.workspace.getState().pendingReplace;
    if (pending === null) return;
    asked.push(pending.name);
    queueMicrotask(() => (answer === "cancel" ? t.workspace.handleCancelReplace() : t.workspace.handleConfirmReplace()));
  });
  await workflow.run(t);
  await settle();
  stop();
  return asked;
}

describe.each(workflows)("$name", (workflow) => {
  const name = workflow.target.split("/").pop()!;

  it("over a clean document: no question; the document follows the new file", async () => {
    const t = setUp();
    const id = await openTarget(t, workflow.target, false);
    const asked = await runAnswering(t, workflow, "cancel");
    expect(asked).toEqual([]);
    expect(t.host.disk.get(workflow.target)).not.toBe("# Informe\n");
    expect(t.docs().filter((d) => isUntitled(d.path))).toEqual([]);
    if (workflow.text) {
      expect(t.byPath(workflow.target)).toMatchObject({ id, contents: t.host.disk.get(workflow.target), dirty: false });
    } else {
      expect(t.byPath(workflow.target)).toBeUndefined();
    }
  });

  it("over a document with unsaved changes, cancelled: asked about by name, nothing written, nothing changed", async () => {
    const t = setUp();
    await openTarget(t, workflow.target, true);
    const before = t.documents.snapshot();
    const writes = t.host.cmds().filter((c) => c === "writeFile").length;
    const asked = await runAnswering(t, workflow, "cancel");
    expect(asked).toEqual([name]);
    expect(t.host.disk.get(workflow.target)).toBe("# Informe\n");
    expect(t.host.cmds().filter((c) => c === "writeFile").length).toBe(writes);
    // The new document of the save stays as it was, untitled with its text.
    const after = t.documents.snapshot();
    expect(after.docs.filter((d) => !isUntitled(d.path))).toEqual(before.docs);
    expect(t.byPath(workflow.target)).toMatchObject({ contents: "# Informe\ncambios sin guardar\n", dirty: true });
    expect(t.workspace.getState().pendingReplace).toBeNull();
    if (t.statuses.length > 0) expect(t.statuses).toEqual(["Exportación cancelada"]);
  });

  it("over a document with unsaved changes, replaced: the file is written and the changes stay open, untitled and unsaved", async () => {
    const t = setUp();
    await openTarget(t, workflow.target, true);
    const asked = await runAnswering(t, workflow, "replace");
    expect(asked).toEqual([name]);
    const written = t.host.disk.get(workflow.target);
    expect(written).not.toBe("# Informe\n");
    const kept = t.docs().filter((d) => d.contents === "# Informe\ncambios sin guardar\n");
    expect(kept).toHaveLength(1);
    expect(kept[0]).toMatchObject({ dirty: true, viewState: { cursor: 4, line: 1, column: 5 } });
    expect(isUntitled(kept[0]!.path)).toBe(true);
    if (workflow.text) {
      expect(t.byPath(workflow.target)).toMatchObject({ contents: written, dirty: false });
    } else {
      expect(t.byPath(workflow.target)).toBeUndefined();
    }
    const said = [...t.statuses, t.workspace.getState().status].join(" | ");
    expect(said.toLowerCase()).toContain(`los cambios sin guardar de «${name}» siguen abiertos en «sin título.md»`);
  });
});

describe("paths of the same shape that need no question", () => {
  it("a copy of a document with unsaved changes written over its own file: it is saved, no copy is kept", async () => {
    const t = setUp();
    const id = await openTarget(t, FILE, true);
    const asked = await runAnswering(
      t,
      {
        name: "own copy",
        target: FILE,
        text: true,
        run: async (tt) => {
          tt.answerSaveDialog(FILE);
          await downloadMarkdown(source(tt, "# Informe\ncambios sin guardar\n"), (s) => tt.statuses.push(s));
        },
      },
      "cancel",
    );
    expect(asked).toEqual([]);
    expect(t.docs()).toMatchObject([{ id, contents: "# Informe\ncambios sin guardar\n", dirty: false }]);
    expect(t.statuses).toEqual([`Exportado: ${FILE}`]);
  });

  it("text typed into the replaced document while the file is written is kept too", async () => {
    const t = setUp();
    const id = await openTarget(t, FILE, false);
    t.workspace.handleNewDoc();
    t.documents.updateContents(t.focused().activeDocId!, "nota rápida");
    t.answerSaveDialog(FILE);
    t.host.hold("writeFile");
    const saving = t.workspace.handleSave();
    await settle();
    expect(t.workspace.getState().pendingReplace).toBeNull();
    t.documents.updateContents(id, "# Informe\nescrito durante el guardado\n");
    await t.host.release("writeFile");
    await saving;
    expect(t.byPath(FILE)).toMatchObject({ id, contents: "nota rápida", dirty: false });
    expect(t.docs().filter((d) => isUntitled(d.path))).toMatchObject([
      { contents: "# Informe\nescrito durante el guardado\n", dirty: true },
    ]);
  });

  it("a second question takes the place of the first, which counts as cancelled", async () => {
    const t = setUp();
    await openTarget(t, FILE, true);
    const first = t.workspace.claimPath(FILE, "uno");
    await settle();
    const second = t.workspace.claimPath(FILE, "dos");
    await settle();
    expect(await first).toBeNull();
    t.workspace.handleConfirmReplace();
    expect(await second).not.toBeNull();
    expect(t.workspace.getState().pendingReplace).toBeNull();
  });
});
