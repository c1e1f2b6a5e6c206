// The file workflows in the real program, used as a person does: choosing the
// workspace folder, opening from the tree and from the recent files, typing,
// saving with Ctrl+S, saving a new document through the save dialog (and
// typing on in it), and closing a document with unsaved changes. Dialogs
// answer from the test script of the test build.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { findWindow, ui } from "./lib/ui.mjs";

describe("file workflows", () => {
  let app;
  let page;
  let root;

  before(async () => {
    root = mkdtempSync(path.join(tmpdir(), "plumeta-files-"));
    mkdirSync(path.join(root, "guias"));
    writeFileSync(path.join(root, "guias", "inicio.md"), "# Inicio\n");
    writeFileSync(path.join(root, "notas.md"), "# Notas\n\nPrimera línea.\n");
    writeFileSync(path.join(root, "otra.txt"), "texto\n");
    writeFileSync(path.join(root, "foto.png"), "no");
    app = await startPlumeta();
    page = ui(app, await findWindow());
    await page.waitFor(() => page.js(`return !!document.querySelector(".explorer")`), "the explorer");
  });

  after(async () => {
    await app?.stop();
    rmSync(root, { recursive: true, force: true });
  });

  const rows = () => page.js(`return [...document.querySelectorAll(".explorer-tree__row")].map((r) => r.title);`);

  it("chooses the workspace folder and shows its Markdown tree", async () => {
    await app.invoke("test:dialog_script", { answers: [root] });
    await page.click(".explorer__root");
    await page.waitFor(async () => (await rows()).length === 4, "the tree");
    assert.deepEqual(await rows(), [
      path.join(root, "guias"),
      path.join(root, "guias", "inicio.md"),
      path.join(root, "notas.md"),
      path.join(root, "otra.txt"),
    ]);
    assert.match(await page.js(`return document.querySelector(".explorer__root").textContent`), new RegExp(path.basename(root)));
  });

  it("opens a file from the tree, marks it current and adds it to the recent files", async () => {
    const file = path.join(root, "notas.md");
    await page.click(".explorer-tree__row", file);
    await page.waitFor(async () => (await page.editorText())?.startsWith("# Notas"), "the file's text in the editor");
    // The status follows once the text is on screen.
    await page.waitFor(async () => (await page.status()) === `Abierto: ${file}`, "the status");
    assert.deepEqual(await page.tabs(), ["notas.md"]);
    assert.equal(await page.js(`return document.querySelector(".explorer-tree__row[aria-current=true]").title`), file);
    await page.waitFor(
      async () => (await page.texts(".explorer-recents__row .explorer-recents__path"))[0] === file,
      "the recent file",
    );
  });

  it("edits and saves with Ctrl+S: the file changes and the badge says «Guardado»", async () => {
    const file = path.join(root, "notas.md");
    await page.click(".cm-content");
    await page.press("ctrl+End");
    await page.type("Escrito en la prueba.");
    await page.waitFor(async () => (await page.editorText())?.endsWith("Escrito en la prueba."), "the typed text");
    assert.equal(await page.badge(), "Sin guardar");
    await page.press("ctrl+s");
    await page.waitFor(async () => (await page.badge()) === "Guardado", "the saved badge");
    assert.equal(readFileSync(file, "utf8"), "# Notas\n\nPrimera línea.\nEscrito en la prueba.");
    assert.equal(await page.status(), `Guardado: ${file}`);
  });

  it("opens a file from the recent files", async () => {
    const other = path.join(root, "guias", "inicio.md");
    await page.click(".explorer-tree__row", other);
    await page.waitFor(async () => (await page.editorText()) === "# Inicio\n", "the second file");
    // The recent files are reordered once the file is on screen: a click
    // given while that happens lands on whichever row moved under it.
    await page.waitFor(
      async () => (await page.texts(".explorer-recents__row .explorer-recents__path"))[0] === other,
      "the second file at the top of the recent files",
    );
    await page.click(".explorer-recents__row", path.join(root, "notas.md"));
    await page.waitFor(async () => (await page.editorText())?.startsWith("# Notas"), "the first file again");
    assert.deepEqual(await page.tabs(), ["notas.md", "inicio.md"]);
  });

  it("saves a new document through the save dialog", async () => {
    const target = path.join(root, "nuevo.md");
    await page.click(".header__open");
    await page.press("Escape");
    await page.click(".tab-row__new");
    await page.waitFor(async () => (await page.tabs()).includes("Sin título.md"), "the new tab");
    await page.click(".cm-content");
    await page.type("Hola nuevo");
    await page.waitFor(async () => (await page.editorText()) === "Hola nuevo", "the typed text");
    await app.invoke("test:dialog_log", { clear: true });
    await app.invoke("test:dialog_script", { answers: [target] });
    await page.click(".header__save");
    await page.waitFor(async () => (await page.tabs()).includes("nuevo.md"), "the saved file's tab");
    assert.equal(readFileSync(target, "utf8"), "Hola nuevo");
    assert.deepEqual(await page.tabs(), ["notas.md", "inicio.md", "nuevo.md"]);
    assert.equal(await page.status(), `Guardado: ${target}`);
    assert.equal(await page.badge(), "Guardado");
    const log = (await app.invoke("test:dialog_log", { clear: true })).value;
    assert.deepEqual(log.filter((d) => d.kind === "save").map((d) => d.filters), [
      [{ name: "Markdown", extensions: ["md", "markdown", "txt"] }],
    ]);
    assert.equal((await page.texts(".explorer-recents__row .explorer-recents__path"))[0], target);
  });

  it("asks before closing a document with unsaved changes, and honours both answers", async () => {
    await page.click(".cm-content");
    await page.type(" y mas");
    await page.waitFor(async () => (await page.badge()) === "Sin guardar", "the unsaved badge");
    await page.click(".tab__close", "Cerrar nuevo.md");
    await page.waitFor(async () => (await page.dialogTitle()) === "¿Cerrar «nuevo.md» sin guardar?", "the question");
    assert.equal(await page.js(`return document.activeElement.textContent`), "Cancelar");
    await page.press("Escape");
    await page.waitFor(async () => (await page.dialogTitle()) === null, "the question to go");
    assert.deepEqual(await page.tabs(), ["notas.md", "inicio.md", "nuevo.md"]);
    assert.equal(await page.editorText(), "Hola nuevo y mas");

    await page.click(".tab__close", "Cerrar nuevo.md");
    await page.waitFor(async () => (await page.dialogTitle()) !== null, "the question again");
    await page.click(".confirm-dialog__confirm");
    await page.waitFor(async () => !(await page.tabs()).includes("nuevo.md"), "the tab to close");
    assert.equal(readFileSync(path.join(root, "nuevo.md"), "utf8"), "Hola nuevo");
  });

  it("keeps the cursor in a new document saved with Ctrl+S: typing goes on without a click", async () => {
    const target = path.join(root, "seguido.md");
    await page.click(".tab-row__new");
    await page.waitFor(async () => (await page.tabs()).includes("Sin título.md"), "the new tab");
    await page.click(".cm-content");
    await page.type("Primera parte");
    await page.waitFor(async () => (await page.editorText()) === "Primera parte", "the typed text");
    await app.invoke("test:dialog_script", { answers: [target] });
    await page.press("ctrl+s");
    await page.waitFor(async () => (await page.tabs()).includes("seguido.md"), "the saved file's tab");
    assert.equal(await page.badge(), "Guardado");
    await page.type(" y segunda");
    await page.waitFor(async () => (await page.editorText()) === "Primera parte y segunda", "the text typed after the save");
    assert.equal(await page.badge(), "Sin guardar");
    assert.equal(readFileSync(target, "utf8"), "Primera parte");
  });
});
