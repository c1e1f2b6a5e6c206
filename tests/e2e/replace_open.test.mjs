// Saving a new document over the file of an open document with unsaved
// changes, in the real program through the system's save dialog: the program
// asks first (cancel focused); cancelling keeps everything as it was; going on
// writes the file and keeps the replaced text as an untitled document with a
// draft, so nothing typed is lost.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startPlumeta } from "./lib/plumeta.mjs";
import { findWindow, pressChords, ui, xdotool } from "./lib/ui.mjs";

const stateHome = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-replace-state-"));
process.env.XDG_STATE_HOME = stateHome;
const draftsRoot = path.join(stateHome, "dev.plumeta.studio", "drafts");
const shots = process.env.PLUMETA_SHOTS;

/** The texts of every draft file on disk. */
function draftTexts() {
  const out = [];
  if (!fs.existsSync(draftsRoot)) return out;
  for (const session of fs.readdirSync(draftsRoot)) {
    const dir = path.join(draftsRoot, session);
    if (!fs.statSync(dir).isDirectory()) continue;
    for (const name of fs.readdirSync(dir)) if (name.endsWith(".draft")) out.push(fs.readFileSync(path.join(dir, name), "utf8"));
  }
  return out;
}

describe("saving over an open document with unsaved changes", () => {
  let app;
  let page;
  let dir;
  let informe;

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-replace-"));
    informe = path.join(dir, "informe.md");
    fs.writeFileSync(informe, "# Informe\n");
    app = await startPlumeta();
    page = ui(app, await findWindow());
    await page.waitFor(() => page.js(`return document.documentElement.dataset.drafts === "ready"`), "the drafts session");
  });

  after(async () => {
    await app?.stop();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(stateHome, { recursive: true, force: true });
  });

  const visibleWindows = () => {
    try {
      return xdotool("search", "--onlyvisible", "--name", ".*").split("\n");
    } catch {
      return [];
    }
  };

  /** Answers the system's save dialog with `target`, confirming its own overwrite question. */
  async function chooseInSaveDialog(target) {
    const id = (await page.waitFor(() => xdotool("search", "--onlyvisible", "--name", "^Guardar como…$"), "the save dialog"))
      .split("\n")[0];
    await sleep(500); // let the dialog finish mapping its widgets
    xdotool("windowfocus", "--sync", id);
    await page.press("ctrl+a");
    xdotool("type", "--delay", "10", target);
    const before = new Set(visibleWindows());
    // The dialog's own question about the file on disk: "Replace" is its default.
    // A Return that lands while the name's completion pops up is taken by
    // the completion, so it is pressed again until the question shows.
    let probes = 0;
    const question = await page.waitFor(async () => {
      const found = visibleWindows().find((w) => !before.has(w));
      if (found) return found;
      if (probes++ % 10 === 0) await page.press("Return");
      return null;
    }, "the dialog's overwrite question");
    await sleep(500);
    xdotool("windowfocus", "--sync", question);
    await page.press("Return");
  }

  async function saveNewDocumentOver() {
    await app.invoke("test:dialog_script", { answers: [{ system: true }] });
    await page.press("ctrl+s");
    await chooseInSaveDialog(informe);
  }

  /** Types `text` through the web view's own key events. */
  const keys = (text) => {
    const actions = [];
    for (const value of text) actions.push({ type: "keyDown", value }, { type: "keyUp", value });
    return app.session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  };

  it("opens informe.md, types into it, and types into a new document", async () => {
    await app.invoke("test:dialog_script", { answers: [informe] });
    await page.click(".header__open");
    await page.waitFor(async () => (await page.editorText()) === "# Informe\n", "the file in the editor");
    await app.session.click(await app.session.find(".cm-content"));
    await pressChords(app.session, ["\uE009", "\uE010"]); // Ctrl+End
    await keys("cambios sin guardar");
    await page.waitFor(async () => (await page.editorText()) === "# Informe\ncambios sin guardar", "the typed text");
    assert.equal(await page.badge(), "Sin guardar");
    await page.click(".tab-row__new");
    await page.waitFor(async () => (await page.tabs()).includes("Sin título.md"), "the new tab");
    await app.session.click(await app.session.find(".cm-content"));
    await keys("nota rapida");
    await page.waitFor(async () => (await page.editorText()) === "nota rapida", "the text of the new document");
  });

  it("asks before the save replaces the open document, with «Cancelar» focused", async () => {
    await saveNewDocumentOver();
    await page.waitFor(async () => (await page.dialogTitle()) === "¿Reemplazar «informe.md»?", "the question");
    assert.equal(await page.js(`return document.activeElement.textContent`), "Cancelar");
    if (shots) fs.writeFileSync(path.join(shots, "replace-open-question.png"), await app.session.screenshot());
  });

  it("cancelling keeps the file, both documents and their text", async () => {
    await page.press("Escape");
    await page.waitFor(async () => (await page.dialogTitle()) === null, "the question to go");
    assert.equal(fs.readFileSync(informe, "utf8"), "# Informe\n");
    assert.deepEqual(await page.tabs(), ["informe.md", "Sin título.md"]);
    assert.equal(await page.editorText(), "nota rapida");
    assert.equal(await page.badge(), "Sin guardar");
    await page.click(".tab__main", "informe.md");
    await page.waitFor(async () => (await page.editorText()) === "# Informe\ncambios sin guardar", "informe.md's own text");
    assert.equal(await page.badge(), "Sin guardar");
    await page.click(".tab__main", "Sin título.md");
    await page.waitFor(async () => (await page.editorText()) === "nota rapida", "the new document again");
  });

  it("going on writes the file and keeps the replaced text as an untitled document with a draft", async () => {
    await saveNewDocumentOver();
    await page.waitFor(async () => (await page.dialogTitle()) === "¿Reemplazar «informe.md»?", "the question");
    await page.click(".confirm-dialog__confirm");
    await page.waitFor(async () => fs.readFileSync(informe, "utf8") === "nota rapida", "the file written");
    await page.waitFor(
      async () =>
        (await page.status()) ===
        `Guardado: ${informe}; los cambios sin guardar de «informe.md» siguen abiertos en «Sin título.md»`,
      "the status",
    );
    const tabs = await page.tabs();
    assert.equal(tabs.filter((t) => t === "informe.md").length, 1);
    assert.equal(tabs.filter((t) => t === "Sin título.md").length, 1);
    assert.equal(await page.badge(), "Guardado");
    assert.equal(await page.editorText(), "nota rapida");
    await page.waitFor(
      () => draftTexts().some((text) => text.includes("# Informe\\ncambios sin guardar")),
      "a draft holding the replaced text",
    );
    await page.click(".tab__main", "Sin título.md");
    await page.waitFor(async () => (await page.editorText()) === "# Informe\ncambios sin guardar", "the kept text");
    assert.equal(await page.badge(), "Sin guardar");
  });
});
