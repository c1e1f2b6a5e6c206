import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { setTransport, type HostMessage } from "../host";
import { openDocument, snapshot, updateContents } from "../documents";
import { serveAssetsFromDisk } from "../render/test-wasm";
import { buildOfficeHtml, buildStandaloneHtml } from "./documents";
import {
  downloadMarkdown,
  exportHtml,
  exportOfficeDocument,
  handlePrintFromSettings,
  openOrReveal,
  printDocument,
  type ExportSource,
} from "./flows";

beforeAll(() => {
  serveAssetsFromDisk();
});
afterEach(() => setTransport(null));

type Answer = unknown | { fail: string };

/**
 * A recording stand-in for the host: answers each command from `answers`
 * (a value, or {fail} to reject with that message); commands without an
 * answer reply null.
 */
function recordingHost(answers: Record<string, Answer | ((args: Record<string, unknown>) => Answer)> = {}) {
  const sent: HostMessage[] = [];
  setTransport(async (message) => {
    sent.push(message);
    const entry = answers[message.cmd];
    const answer = typeof entry === "function" ? entry(message.args) : entry;
    if (answer && typeof answer === "object" && "fail" in answer) throw (answer as { fail: string }).fail;
    return JSON.stringify(answer ?? null);
  });
  return { sent, cmds: () => sent.map((m) => m.cmd) };
}

function statusLog() {
  const texts: string[] = [];
  return { texts, onStatus: (text: string) => texts.push(text) };
}

const SOURCE: ExportSource = { markdown: "# Hola\n", docTitle: "Sin título.md", theme: "light", pageSize: "letter" };
const NO_DOC: ExportSource = { ...SOURCE, markdown: null, docTitle: "" };

const everyFlow: Array<[string, (source: ExportSource, onStatus: (t: string) => void) => Promise<void>]> = [
  ["download Markdown", downloadMarkdown],
  ["export HTML", exportHtml],
  ["print", printDocument],
  ["export Word", (s, o) => exportOfficeDocument(s, "docx", o)],
  ["export OpenDocument", (s, o) => exportOfficeDocument(s, "odt", o)],
  ["print from preferences", handlePrintFromSettings],
];

describe("every flow", () => {
  it.each(everyFlow)("%s without a document reports it before asking the host anything", async (_name, flow) => {
    const host = recordingHost();
    const { texts, onStatus } = statusLog();
    await flow(NO_DOC, onStatus);
    expect(texts).toEqual(["No hay ningún documento que exportar"]);
    expect(host.sent).toEqual([]);
  });
});

describe("save dialogs", () => {
  it.each([
    ["download Markdown", downloadMarkdown, "Sin título.md", { name: "Markdown", extensions: ["md", "markdown", "txt"] }],
    ["export HTML", exportHtml, "sin-titulo.html", { name: "HTML", extensions: ["html"] }],
    ["export Word", (s: ExportSource, o: (t: string) => void) => exportOfficeDocument(s, "docx", o), "sin-titulo.docx", { name: "Word", extensions: ["docx"] }],
    ["export OpenDocument", (s: ExportSource, o: (t: string) => void) => exportOfficeDocument(s, "odt", o), "sin-titulo.odt", { name: "OpenDocument", extensions: ["odt"] }],
  ])("%s: a cancelled dialog writes nothing and reports the cancellation", async (_name, flow, defaultPath, filter) => {
    const host = recordingHost({ "dialog:save": null });
    const { texts, onStatus } = statusLog();
    await flow(SOURCE, onStatus);
    expect(host.sent).toEqual([{ cmd: "dialog:save", args: { defaultPath, filters: [filter] } }]);
    expect(texts).toEqual(["Exportación cancelada"]);
  });

  it("download Markdown writes the current text and leaves the document alone", async () => {
    const id = openDocument("/w/notas.md", "# Antes\n");
    updateContents(id, "# Después, sin guardar\n");
    const before = snapshot();
    const doc = before.docs.find((d) => d.id === id)!;
    const host = recordingHost({ "dialog:save": "/copias/notas.md" });
    const { texts, onStatus } = statusLog();
    await downloadMarkdown({ markdown: doc.contents, docTitle: "notas.md", theme: "dark" }, onStatus);
    expect(host.sent[1]).toEqual({ cmd: "write_file", args: { path: "/copias/notas.md", contents: "# Después, sin guardar\n" } });
    expect(host.sent).toHaveLength(2);
    expect(texts).toEqual(["Exportado: /copias/notas.md"]);
    expect(snapshot()).toBe(before);
    expect(doc.dirty).toBe(true);
    expect(doc.path).toBe("/w/notas.md");
  });

  it("export HTML writes the standalone document built from the text at the time it was chosen", async () => {
    const host = recordingHost({ "dialog:save": "/x/out.html" });
    const { texts, onStatus } = statusLog();
    const source = { ...SOURCE };
    const run = exportHtml(source, onStatus);
    source.markdown = "# Cambiado\n";
    await run;
    const expected = await buildStandaloneHtml("# Hola\n", { theme: "light", title: "Sin título.md", pageSize: "letter" });
    expect(host.sent[1]).toEqual({ cmd: "write_file", args: { path: "/x/out.html", contents: expected } });
    expect(texts).toEqual(["Exportado: /x/out.html"]);
  });

  it.each(["docx", "odt"] as const)("export %s sends the Office document to the converter and reports its result", async (format) => {
    const host = recordingHost({ "dialog:save": `/x/sin-titulo.${format}`, convert_to_office: `/x/sin-titulo.${format}` });
    const { texts, onStatus } = statusLog();
    await exportOfficeDocument(SOURCE, format, onStatus);
    expect(host.sent[1]).toEqual({
      cmd: "convert_to_office",
      args: { html: buildOfficeHtml("# Hola\n", "Sin título.md"), format, target: `/x/sin-titulo.${format}` },
    });
    expect(texts).toEqual([`Exportado: /x/sin-titulo.${format}`]);
  });
});

describe("host failures", () => {
  const failure = { fail: "no se pudo escribir /x/y: Permission denied (os error 13)" };
  it.each([
    ["download Markdown, write", downloadMarkdown, { "dialog:save": "/x/y", write_file: failure }],
    ["export HTML, dialog", exportHtml, { "dialog:save": failure }],
    ["export HTML, write", exportHtml, { "dialog:save": "/x/y", write_file: failure }],
    ["print, temporary folder", printDocument, { "path:temp_dir": failure }],
    ["print, join", printDocument, { "path:temp_dir": "/tmp", "path:join": failure }],
    ["print, write", printDocument, { "path:temp_dir": "/tmp", "path:join": "/tmp/sin-titulo.html", write_file: failure }],
    ["Word, converter", (s: ExportSource, o: (t: string) => void) => exportOfficeDocument(s, "docx", o), { "dialog:save": "/x/y.docx", convert_to_office: failure }],
  ])("%s: reports the host's message", async (_name, flow, answers) => {
    recordingHost(answers);
    const { texts, onStatus } = statusLog();
    await flow(SOURCE, onStatus);
    expect(texts).toEqual([`Error al exportar: ${failure.fail}`]);
  });

  it("an error object reports its message in the menu and kind plus message from the preferences", async () => {
    setTransport(async () => {
      throw new TypeError("sin conexión");
    });
    // The host client turns any rejection into its message text; an error
    // thrown by the flow itself keeps its kind for the preferences' text.
    const menu = statusLog();
    await printDocument(SOURCE, menu.onStatus);
    expect(menu.texts).toEqual(["Error al exportar: sin conexión"]);
    const prefs = statusLog();
    await handlePrintFromSettings({ ...SOURCE, theme: "sepia" as never }, prefs.onStatus);
    expect(prefs.texts).toEqual([expect.stringMatching(/^Error al exportar: TypeError: /)]);
  });
});

describe("print", () => {
  const printed = { "path:temp_dir": "/tmp", "path:join": "/tmp/sin-titulo.html" };

  it("writes the document into the temporary folder under its export name and opens it", async () => {
    const host = recordingHost(printed);
    const { texts, onStatus } = statusLog();
    await printDocument(SOURCE, onStatus);
    const html = await buildStandaloneHtml("# Hola\n", { theme: "light", title: "Sin título.md", pageSize: "letter" });
    expect(host.sent).toEqual([
      { cmd: "path:temp_dir", args: {} },
      { cmd: "path:join", args: { paths: ["/tmp", "sin-titulo.html"] } },
      { cmd: "write_file", args: { path: "/tmp/sin-titulo.html", contents: html } },
      { cmd: "opener:open_path", args: { path: "/tmp/sin-titulo.html" } },
    ]);
    expect(texts).toEqual([
      "Impresión: el documento se abrió con el programa predeterminado (/tmp/sin-titulo.html). Elige Imprimir o Guardar como PDF ahí.",
    ]);
  });

  it.each([
    ["reveal works", {}],
    ["reveal fails too", { "opener:reveal_item": { fail: "sin gestor de archivos" } }],
  ])("reveals the file when it cannot be opened (%s)", async (_name, extra) => {
    const host = recordingHost({ ...printed, "opener:open_path": { fail: "no handler" }, ...extra });
    const { texts, onStatus } = statusLog();
    await printDocument(SOURCE, onStatus);
    expect(host.cmds().slice(-2)).toEqual(["opener:open_path", "opener:reveal_item"]);
    expect(texts).toEqual([
      "Documento listo para imprimir: /tmp/sin-titulo.html. Ábrelo en tu navegador y elige Imprimir.",
    ]);
  });

  it.each([
    ["opened", {}, "Impresión: el documento se abrió con el programa predeterminado (/tmp/sin-titulo.html)."],
    ["revealed", { "opener:open_path": { fail: "x" } }, "Documento listo para imprimir: /tmp/sin-titulo.html."],
    ["failed", { "path:join": { fail: "ruta mala" } }, "Error al exportar: ruta mala"],
  ])("from the preferences, %s, uses the dialog's own texts", async (_name, extra, text) => {
    recordingHost({ ...printed, ...extra });
    const { texts, onStatus } = statusLog();
    await handlePrintFromSettings(SOURCE, onStatus);
    expect(texts).toEqual([text]);
  });

  it("openOrReveal answers opened or revealed", async () => {
    recordingHost();
    await expect(openOrReveal("/a")).resolves.toBe("opened");
    recordingHost({ "opener:open_path": { fail: "no" } });
    await expect(openOrReveal("/a")).resolves.toBe("revealed");
  });
});
