// Files of open documents changed, deleted and renamed by other programs, while
// their documents are clean and while they hold unsaved changes; saving over a
// file that changed on disk asks first, and both answers do what they say.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { pressChords } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const CONTROL = "\uE009";
const HOME = "\uE011";
const END = "\uE010";
const RIGHT = "\uE014";
const DOWN = "\uE015";

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-outside-"));
const file = (name) => path.join(dir, name);
const FILES = {
  "limpio.md": "uno\ndos\ntres\n",
  "sucio.md": "# Sucio\n",
  "borrar-limpio.md": "se borrará\n",
  "borrar-sucio.md": "se borrará con cambios\n",
  "mover-limpio.md": "se moverá\n",
  "mover-sucio.md": "se moverá con cambios\n",
};
for (const [name, text] of Object.entries(FILES)) fs.writeFileSync(file(name), text);

describe("changes made outside the program", () => {
  let app;
  const run = (script, args) => app.session.execute(script, args);
  const keys = (...chords) => pressChords(app.session, ...chords);
  /** The tab of a file: { doc, dirty, disk, title }, or null. */
  const tab = (name) =>
    run(
      `for (const tab of document.querySelectorAll(".tab")) {
         if (tab.querySelector(".tab__name")?.textContent !== arguments[0]) continue;
         return { doc: tab.dataset.doc, dirty: !!tab.querySelector(".tab__dirty"), disk: tab.dataset.disk ?? null,
                  title: tab.querySelector(".tab__main").title };
       }
       return null;`,
      [name],
    );
  const editorText = () =>
    run(`return [...document.querySelectorAll(".cm-content .cm-line")].map((l) => l.textContent).join("\\n");`);
  const status = () => run(`return document.querySelector('[role="status"]')?.textContent ?? "";`);
  const position = () => run(`return document.querySelector(".status-bar__position")?.textContent ?? "";`);
  const waitStatus = (text) => waitFor(async () => (await status()) === text, { what: `the status "${text}"` });

  /** Shows a file's tab and puts the caret in its editor. */
  async function show(name, expectedText) {
    await run(
      `for (const tab of document.querySelectorAll(".tab")) {
         if (tab.querySelector(".tab__name")?.textContent === arguments[0]) tab.querySelector(".tab__main").click();
       }`,
      [name],
    );
    await waitFor(async () => (await editorText()) === expectedText, {
      what: `the editor of ${name}`,
    });
    await waitFor(() => run(`const c = document.querySelector(".cm-content"); c?.focus(); return document.activeElement === c`), {
      what: "the editor's focus",
    });
  }
  async function type(text) {
    await keys(CONTROL + END);
    await run(`document.execCommand("insertText", false, arguments[0])`, [text]);
  }
  const dialogTitle = () => run(`return document.querySelector(".confirm-dialog__title")?.textContent ?? null`);

  before(async () => {
    app = await startPlumeta({ args: Object.keys(FILES).map(file) });
    await waitFor(() => run(`return document.documentElement.dataset.drafts === "ready"`), {
      what: "the drafts session",
      timeoutMs: 30000,
    });
    for (const name of Object.keys(FILES)) await waitFor(() => tab(name), { what: `the tab of ${name}` });
  });
  after(async () => {
    await app?.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it("reloads a clean document in place, the caret staying on its text, however the other program writes", async () => {
    await show("limpio.md", FILES["limpio.md"]);
    await keys(CONTROL + HOME, DOWN, DOWN, RIGHT, RIGHT);
    await waitFor(async () => (await position()) === "Ln 3, Col 3", { what: "the caret in «tres»" });

    // Written in place.
    fs.writeFileSync(file("limpio.md"), "cero\nuno\ndos\ntres\n");
    await waitFor(async () => (await editorText()) === "cero\nuno\ndos\ntres\n", { what: "the reloaded text" });
    await waitStatus(`Recargado desde el disco: ${file("limpio.md")}`);
    await waitFor(async () => (await position()) === "Ln 4, Col 3", { what: "the caret still in «tres»" });
    const reloaded = await tab("limpio.md");
    assert.equal(reloaded.dirty, false);
    assert.equal(reloaded.disk, null);

    // Replaced by renaming a new file over it, as careful editors save.
    const temp = file(".limpio.md.tmp");
    fs.writeFileSync(temp, "cero\nuno\ndos\ntres\ncuatro\n");
    fs.renameSync(temp, file("limpio.md"));
    await waitFor(async () => (await editorText()) === "cero\nuno\ndos\ntres\ncuatro\n", { what: "the text renamed over it" });
    const after = await tab("limpio.md");
    assert.equal(after.dirty, false);
    assert.equal(after.disk, null);
    assert.equal(await position(), "Ln 4, Col 3");
  });

  it("keeps the user's text of a document with unsaved changes and marks its tab", async () => {
    await show("sucio.md", FILES["sucio.md"]);
    await type("mi texto");
    await waitFor(async () => (await tab("sucio.md")).dirty, { what: "the unsaved mark" });
    fs.writeFileSync(file("sucio.md"), "# Sucio\nde otro programa\n");
    await waitFor(async () => (await tab("sucio.md")).disk === "changed", { what: "the changed-on-disk mark" });
    assert.equal((await tab("sucio.md")).title, "sucio.md · Cambió en el disco");
    assert.equal(await status(), `Cambió en el disco: ${file("sucio.md")}; tus cambios siguen sin guardar`);
    assert.equal(await editorText(), "# Sucio\nmi texto");
    assert.equal((await tab("sucio.md")).dirty, true);
  });

  it("asks before saving over it: cancel keeps both versions, overwrite writes the user's", async () => {
    await show("sucio.md", "# Sucio\nmi texto");
    await keys(CONTROL + "s");
    await waitFor(async () => (await dialogTitle()) === "«sucio.md» cambió en el disco", { what: "the overwrite question" });
    await app.session.click(await app.session.find(".confirm-dialog__cancel"));
    await waitStatus("No se guardó sucio.md: el archivo cambió en el disco");
    assert.equal(await dialogTitle(), null);
    assert.equal(fs.readFileSync(file("sucio.md"), "utf8"), "# Sucio\nde otro programa\n");
    assert.equal(await editorText(), "# Sucio\nmi texto");
    assert.deepEqual(
      { dirty: (await tab("sucio.md")).dirty, disk: (await tab("sucio.md")).disk },
      { dirty: true, disk: "changed" },
    );

    await keys(CONTROL + "s");
    await waitFor(async () => (await dialogTitle()) === "«sucio.md» cambió en el disco", { what: "the question again" });
    await app.session.click(await app.session.find(".confirm-dialog__confirm"));
    await waitFor(async () => !(await tab("sucio.md")).dirty, { what: "the saved document" });
    assert.equal(fs.readFileSync(file("sucio.md"), "utf8"), "# Sucio\nmi texto");
    // Its own save is not taken for another program's: the next save asks nothing.
    await waitFor(async () => (await tab("sucio.md")).disk === null, { what: "the mark gone" });
    await show("sucio.md", "# Sucio\nmi texto");
    await type(" y más");
    await waitFor(async () => (await tab("sucio.md")).dirty, { what: "the new unsaved mark" });
    await keys(CONTROL + "s");
    await waitFor(async () => !(await tab("sucio.md")).dirty, { what: "the second save" });
    assert.equal(fs.readFileSync(file("sucio.md"), "utf8"), "# Sucio\nmi texto y más");
    assert.equal(await dialogTitle(), null);
  });

  it("marks the documents of deleted files, clean or not, and keeps their text", async () => {
    await show("borrar-sucio.md", FILES["borrar-sucio.md"]);
    await type("cambio");
    await waitFor(async () => (await tab("borrar-sucio.md")).dirty, { what: "the unsaved mark" });
    fs.unlinkSync(file("borrar-limpio.md"));
    fs.unlinkSync(file("borrar-sucio.md"));
    for (const name of ["borrar-limpio.md", "borrar-sucio.md"]) {
      await waitFor(async () => (await tab(name))?.disk === "gone", { what: `the deleted mark of ${name}` });
      assert.equal((await tab(name)).title, `${name} · Eliminado en el disco`);
    }
    assert.equal((await tab("borrar-sucio.md")).dirty, true);
    assert.equal(await editorText(), "se borrará con cambios\ncambio");
    await show("borrar-limpio.md", FILES["borrar-limpio.md"]);
    assert.equal((await tab("borrar-limpio.md")).dirty, false);
  });

  it("marks the documents of renamed files, naming where they went", async () => {
    await show("mover-sucio.md", FILES["mover-sucio.md"]);
    await type("cambio");
    await waitFor(async () => (await tab("mover-sucio.md")).dirty, { what: "the unsaved mark" });
    for (const name of ["mover-limpio.md", "mover-sucio.md"]) {
      const to = file(`movido-${name}`);
      fs.renameSync(file(name), to);
      await waitFor(async () => (await tab(name))?.disk === "gone", { what: `the moved mark of ${name}` });
      assert.equal((await tab(name)).title, `${name} · Movido en el disco a ${to}`);
      await waitStatus(`Movido en el disco: ${file(name)} → ${to}`);
    }
    assert.equal((await tab("mover-sucio.md")).dirty, true);
    assert.equal(await editorText(), "se moverá con cambios\ncambio");
  });
});
