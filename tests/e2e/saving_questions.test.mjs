// Saving as a writer meets it in the real program: the header follows the
// group being typed into after Ctrl+D; the save and export dialogs start in
// the document's folder or the workspace root; a name typed without an
// extension is saved as Markdown; and the close questions (tab and window)
// offer "Guardar", which saves, asking a path for a new document, and closes.
// Dialogs answer from the test script of the test build.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { programPath, repoRoot, startPlumeta } from "./lib/plumeta.mjs";
import { findWindow, pressChords, ui } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const closeWindow = path.join(repoRoot, "tests/e2e/out/close_window");
const shots = process.env.PLUMETA_SHOTS;
const CTRL = "\uE009";

describe("saving questions and dialogs", () => {
  let app;
  let page;
  let windowId;
  let dir;
  let statusFile;
  let carta;

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-saving-"));
    fs.mkdirSync(path.join(dir, "raiz"));
    fs.mkdirSync(path.join(dir, "otra"));
    carta = path.join(dir, "otra", "carta.md");
    fs.writeFileSync(carta, "Querida Ana:\n");
    statusFile = path.join(dir, "status");
    const wrapper = path.join(dir, "plumeta-wrapper.sh");
    fs.writeFileSync(wrapper, `#!/bin/sh\n"${programPath}" "$@"\necho $? > "${statusFile}"\n`);
    fs.chmodSync(wrapper, 0o755);
    app = await startPlumeta({ binary: wrapper });
    windowId = await findWindow();
    page = ui(app, windowId);
    await page.waitFor(() => page.js(`return document.documentElement.dataset.drafts === "ready"`), "the drafts session");
  });

  after(async () => {
    await app?.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  const keys = (text) => {
    const actions = [];
    for (const value of text) actions.push({ type: "keyDown", value }, { type: "keyUp", value });
    return app.session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  };
  const saveButtonEnabled = () => page.js(`return !document.querySelector(".header__save").disabled`);
  const saveDialogs = async () =>
    (await app.invoke("test:dialog_log", { clear: true })).value.filter((d) => d.kind === "save");
  async function newDocumentWith(text) {
    await page.click(".tab-row__new");
    await page.waitFor(async () => (await page.editorText()) === "", "the new document");
    await app.session.click(await app.session.find("[data-focused] .cm-content"));
    await keys(text);
    await page.waitFor(async () => (await page.editorText()) === text, "the typed text");
  }

  it("after Ctrl+D, the header follows the group being typed into", async () => {
    await app.invoke("test:dialog_script", { answers: [carta] });
    await page.click(".header__open");
    await page.waitFor(async () => (await page.editorText()) === "Querida Ana:\n", "the opened file");
    await app.session.click(await app.session.find(".cm-content"));
    await pressChords(app.session, [CTRL, "\uE010"]);
    await keys("te escribo");
    await page.waitFor(async () => (await page.badge()) === "Sin guardar", "the unsaved badge");
    await pressChords(app.session, [CTRL, "d"]);
    await page.waitFor(() => page.js(`return document.querySelectorAll(".editor-group").length === 2`), "the second group");
    // The keyboard is still in the first group's editor: typing on goes there, and so does the header.
    await keys(" hoy");
    await page.waitFor(
      () => page.js(`return document.querySelector(".editor-group[data-focused]")?.dataset.group === "1"`),
      "the group typed into to be the focused one",
    );
    assert.equal(await page.badge(), "Sin guardar");
    assert.equal(await saveButtonEnabled(), true);
    // Ctrl+D selected no word for the next keystroke to replace.
    assert.equal(await page.editorText(), "Querida Ana:\nte escribo hoy");
    await page.click(".editor-group__close");
    await page.waitFor(() => page.js(`return document.querySelectorAll(".editor-group").length === 1`), "one group again");
  });

  it("the save dialog starts in the document's folder for an export, in the root for a new document", async () => {
    await app.invoke("test:dialog_script", { answers: [path.join(dir, "raiz")] });
    await page.click(".explorer__root");
    await page.waitFor(async () => (await page.js(`return document.querySelector(".explorer__root").textContent`)).includes("raiz"), "the root");
    await app.invoke("test:dialog_log", { clear: true });
    await app.session.click(await app.session.find(".export-menu__trigger"));
    await app.session.click(await waitFor(() => app.session.find(`[data-entry="markdown"]`).catch(() => null), { what: "the copy entry" }));
    await page.waitFor(async () => (await page.status()) === "Exportación cancelada", "the cancelled export");
    assert.deepEqual((await saveDialogs()).map((d) => d.defaultPath), [path.join(dir, "otra", "carta.md")]);

    await newDocumentWith("sin nombre");
    await pressChords(app.session, [CTRL, "s"]);
    await page.waitFor(async () => (await saveDialogs()).length === 1 || null, "the save dialog");
    // Nothing answered: the save was cancelled.
  });

  it("a name typed without an extension is saved as Markdown and shows in its folder", async () => {
    await app.invoke("test:dialog_log", { clear: true });
    await app.invoke("test:dialog_script", { answers: [path.join(dir, "raiz", "apuntes")] });
    await pressChords(app.session, [CTRL, "s"]);
    const target = path.join(dir, "raiz", "apuntes.md");
    await page.waitFor(async () => (await page.status()) === `Guardado: ${target}`, "the save");
    assert.equal(fs.readFileSync(target, "utf8"), "sin nombre");
    assert.equal(fs.existsSync(path.join(dir, "raiz", "apuntes")), false);
    assert.deepEqual(await page.tabs(), ["carta.md", "apuntes.md"]);
    await page.waitFor(
      () => page.js(`return [...document.querySelectorAll(".explorer-tree__row")].some((r) => r.title === arguments[0])`, [target]),
      "the new file in the explorer",
    );
    const [dialog] = await saveDialogs();
    assert.equal(dialog.title, "Guardar como…");
    assert.equal(dialog.defaultPath, path.join(dir, "raiz") + "/");
  });

  it("the tab's close question saves with «Guardar» and closes, asking a path for a new document", async () => {
    await newDocumentWith("borrador");
    await page.click(".tab__close", "Cerrar Sin título.md");
    await page.waitFor(async () => (await page.dialogTitle()) === "¿Cerrar «Sin título.md» sin guardar?", "the question");
    assert.equal(await page.js(`return document.activeElement.textContent`), "Cancelar");
    assert.deepEqual(await page.texts(".confirm-dialog button"), ["Cancelar", "Cerrar sin guardar", "Guardar"]);
    if (shots) fs.writeFileSync(path.join(shots, "close-question-save.png"), await app.session.screenshot());
    const target = path.join(dir, "raiz", "borrador.md");
    await app.invoke("test:dialog_script", { answers: [target] });
    await page.click(".confirm-dialog__save");
    await page.waitFor(() => fs.existsSync(target) && fs.readFileSync(target, "utf8") === "borrador", "the saved file");
    await page.waitFor(async () => !(await page.tabs()).includes("borrador.md") && !(await page.tabs()).includes("Sin título.md"), "the tab closed");
    assert.deepEqual(await page.tabs(), ["carta.md", "apuntes.md"]);
  });

  it("the window's close question saves every unsaved document with «Guardar», then the program ends", async () => {
    await newDocumentWith("otra idea");
    execFileSync(closeWindow, [windowId]);
    await page.waitFor(async () => (await page.dialogTitle()) === "¿Cerrar Plumeta sin guardar?", "the question");
    assert.match(await page.js(`return document.querySelector("[role=dialog]").textContent`), /Hay 2 documentos/);
    assert.equal(await page.js(`return document.activeElement.textContent`), "Cancelar");
    if (shots) fs.writeFileSync(path.join(shots, "window-close-save.png"), await app.session.screenshot());
    const idea = path.join(dir, "raiz", "idea.md");
    await app.invoke("test:dialog_script", { answers: [idea] });
    await page.click(".confirm-dialog__save");
    await waitFor(() => fs.existsSync(statusFile), { what: "the program to end", timeoutMs: 20000 });
    assert.equal(fs.readFileSync(statusFile, "utf8").trim(), "0");
    assert.equal(fs.readFileSync(carta, "utf8"), "Querida Ana:\nte escribo hoy");
    assert.equal(fs.readFileSync(idea, "utf8"), "otra idea");
  });
});
