// The explorer's file operations in the real program, with real key
// presses: create, rename, move and trash from the tree, an open document
// with unsaved text that follows its renamed file, files made by another
// program appearing in the tree, and a burst of 5,000 files as one update.
// With PLUMETA_SHOTS set, the context menu and a rename in place are shot in
// both themes.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startPlumeta, UI_URL } from "./lib/plumeta.mjs";
import { findWindow, ui } from "./lib/ui.mjs";

describe("explorer file operations", () => {
  let app;
  let page;
  let root;
  const shots = process.env.PLUMETA_SHOTS;
  const file = (...parts) => path.join(root, ...parts);
  const trashFiles = () => path.join(process.env.XDG_DATA_HOME, "Trash", "files");

  const rowSelector = (p) => `.explorer-tree__row[data-path=${JSON.stringify(p)}]`;
  const hasRow = (p) => page.js(`return !!document.querySelector(arguments[0])`, [rowSelector(p)]);
  /** Puts the focus on a row, once the page has taken every key sent before. */
  async function focusRow(p) {
    await page.waitFor(async () => {
      await page.js(`document.querySelector(arguments[0]).focus()`, [rowSelector(p)]);
      await sleep(100);
      return (await focused()) === p;
    }, `the focus on ${p}`);
  }
  const focused = () => page.js(`const e = document.activeElement; return e ? e.dataset.path || e.getAttribute("aria-label") || e.tagName : null;`);
  const menuOpen = () => page.js(`return [...document.querySelectorAll("[role=menuitem]")].map((e) => e.querySelector(".explorer-menu__label")?.textContent)`);

  /** Opens the focused row's menu with Shift+F10 and picks `label` with the arrow keys and Enter. */
  async function fromMenu(label) {
    await page.press("shift+F10");
    await page.waitFor(async () => (await menuOpen()).length > 0, "the context menu");
    const labels = (await menuOpen()).filter(Boolean);
    assert.ok(labels.includes(label), `${label} in ${labels}`);
    const highlighted = () => page.js(`return document.querySelector("[role=menuitem][data-highlighted] .explorer-menu__label")?.textContent ?? null`);
    for (let i = 0; i < labels.length && (await highlighted()) !== label; i += 1) await page.press("Down");
    assert.equal(await highlighted(), label);
    await page.press("Return");
  }

  async function nameField() {
    await page.waitFor(() => page.js(`return document.activeElement?.classList.contains("explorer-tree__name-entry") || null`), "the name field focused");
  }

  async function chooseRoot() {
    await app.invoke("test:dialog_script", { answers: [root] });
    await page.click(".explorer__root");
    await page.waitFor(() => hasRow(file("b.md")), "the tree");
  }

  before(async () => {
    root = mkdtempSync(path.join(tmpdir(), "plumeta-explorer-ops-"));
    mkdirSync(file("notas"));
    mkdirSync(file("vacia"));
    writeFileSync(file("notas", "a.md"), "# A\n");
    writeFileSync(file("b.md"), "# B\n");
    app = await startPlumeta();
    page = ui(app, await findWindow());
    await page.waitFor(() => page.js(`return !!document.querySelector(".explorer")`), "the explorer");
    await chooseRoot();
  });

  after(async () => {
    await app?.stop();
    rmSync(root, { recursive: true, force: true });
  });

  it("shows the context menu and a rename in place in both themes", async (t) => {
    if (!shots) return t.skip("PLUMETA_SHOTS not set");
    for (const theme of ["light", "dark"]) {
      await page.js(`localStorage.setItem("plumeta-settings", JSON.stringify({ themeMode: arguments[0] }));`, [theme]);
      await app.session.navigate(UI_URL);
      await page.waitFor(() => hasRow(file("b.md")), "the tree after reload");
      await focusRow(file("b.md"));
      await page.press("shift+F10");
      await page.waitFor(async () => (await menuOpen()).length === 7, "the menu");
      await sleep(300);
      writeFileSync(path.join(shots, `explorer-menu-${theme}.png`), await app.session.screenshot());
      await page.press("Escape");
      await focusRow(file("notas", "a.md"));
      await page.press("F2");
      await nameField();
      writeFileSync(path.join(shots, `explorer-rename-${theme}.png`), await app.session.screenshot());
      await page.press("Escape");
      await page.waitFor(async () => (await focused()) === file("notas", "a.md"), "the row focused again");
    }
  });

  it("creates a file from the menu: named in place, .md added, opened", async () => {
    await focusRow(file("b.md"));
    await fromMenu("Nuevo archivo");
    await nameField();
    await page.type("idea");
    await page.press("Return");
    await page.waitFor(() => hasRow(file("idea.md")), "the new row");
    assert.equal(readFileSync(file("idea.md"), "utf8"), "");
    await page.waitFor(async () => (await page.tabs()).includes("idea.md"), "its tab");
    await page.waitFor(async () => (await page.status()) === `Creado: ${file("idea.md")}`, "the status");
  });

  it("refuses a name taken, keeping the field, and Escape changes nothing", async () => {
    await focusRow(file("idea.md"));
    await fromMenu("Nueva carpeta");
    await nameField();
    await page.type("notas");
    await page.press("Return");
    await page.waitFor(async () => (await page.status())?.startsWith("Error al crear:"), "the refusal");
    assert.match(await page.status(), /ya hay un archivo o una carpeta con ese nombre$/);
    assert.ok(await page.js(`return document.activeElement?.classList.contains("explorer-tree__name-entry")`));
    await page.press("Escape");
    assert.deepEqual(readdirSync(root).sort(), ["b.md", "idea.md", "notas", "vacia"]);
  });

  it("renames with F2; an open document with unsaved text follows it and keeps the text", async () => {
    await page.click(rowSelector(file("notas", "a.md")));
    await page.waitFor(async () => (await page.editorText())?.startsWith("# A"), "a.md in the editor");
    await page.js(`document.querySelector(".cm-content").focus()`);
    await page.press("ctrl+End");
    await page.type("sin guardar");
    await page.waitFor(async () => (await page.editorText())?.endsWith("sin guardar"), "the text typed");
    await page.waitFor(async () => (await page.badge()) === "Sin guardar", "the unsaved badge");
    const before = await page.editorText();
    await focusRow(file("notas", "a.md"));
    await page.press("F2");
    await nameField();
    await page.type("plan");
    await page.press("Return");
    await page.waitFor(() => hasRow(file("notas", "plan.md")), "the renamed row");
    assert.ok(!existsSync(file("notas", "a.md")));
    assert.equal(readFileSync(file("notas", "plan.md"), "utf8"), "# A\n");
    assert.ok((await page.tabs()).includes("plan.md"));
    assert.equal(await page.editorText(), before);
    assert.equal(await page.badge(), "Sin guardar");
    assert.ok(await page.js(`return document.querySelector(".explorer-tree__row--active")?.dataset.path === arguments[0]`, [file("notas", "plan.md")]));
    // Saving writes the file at its new path.
    await page.js(`document.querySelector(".cm-content").focus()`);
    await page.press("ctrl+s");
    await page.waitFor(() => readFileSync(file("notas", "plan.md"), "utf8").includes("sin guardar"), "the save at the new path");
    assert.ok(!existsSync(file("notas", "a.md")));
  });

  it("shows a row in the file manager and copies its path", async () => {
    await app.openerLog();
    await focusRow(file("notas"));
    await fromMenu("Mostrar en la carpeta");
    await page.waitFor(async () => (await app.openerLog()).some((e) => e.op === "reveal_item" && e.target === file("notas")), "the file manager asked");
    await focusRow(file("notas"));
    await fromMenu("Copiar ruta");
    await page.waitFor(async () => (await page.status()) === `Ruta copiada: ${file("notas")}`, "the path copied");
  });

  it("moves a row dragged onto a folder", async () => {
    await page.js(`
      const [from, to] = arguments;
      const data = new DataTransfer();
      const source = document.querySelector(from), target = document.querySelector(to);
      source.dispatchEvent(new DragEvent("dragstart", { bubbles: true, dataTransfer: data }));
      target.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: data }));
      target.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: data }));`,
      [rowSelector(file("idea.md")), rowSelector(file("vacia"))]);
    await page.waitFor(() => hasRow(file("vacia", "idea.md")), "the moved row");
    assert.ok(existsSync(file("vacia", "idea.md")) && !existsSync(file("idea.md")));
    await page.waitFor(async () => (await page.tabs()).includes("idea.md"), "its tab still open");
    assert.equal(await page.status(), `Movido: ${file("idea.md")} → ${file("vacia", "idea.md")}`);
  });

  it("sends a clean file to the trash with Supr, never deleting it", async () => {
    await focusRow(file("b.md"));
    await page.press("Delete");
    await page.waitFor(async () => !(await hasRow(file("b.md"))), "the row gone");
    assert.ok(!existsSync(file("b.md")));
    assert.equal(readFileSync(path.join(trashFiles(), "b.md"), "utf8"), "# B\n");
  });

  it("asks before trashing a file with unsaved text, and keeps the text as untitled", async () => {
    await focusRow(file("notas", "plan.md"));
    await page.js(`document.querySelector(".cm-content").focus()`);
    await page.type(" otra vez");
    await page.waitFor(async () => (await page.editorText())?.endsWith(" otra vez"), "the text typed");
    await page.waitFor(async () => (await page.badge()) === "Sin guardar", "unsaved again");
    const text = await page.editorText();
    await focusRow(file("notas", "plan.md"));
    await fromMenu("Mover a la papelera");
    await page.waitFor(async () => (await page.dialogTitle()) === "¿Mover a la papelera?", "the question");
    await page.press("Tab", "Return");
    await page.waitFor(async () => !(await hasRow(file("notas", "plan.md"))), "the row gone");
    assert.ok(existsSync(path.join(trashFiles(), "plan.md")));
    await page.waitFor(async () => (await page.tabs()).includes("Sin título.md"), "the untitled document");
    assert.equal(await page.editorText(), text);
    assert.ok(!(await page.tabs()).includes("plan.md"));
  });

  it("shows files made by another program, and a burst of 5,000 files as one update", async () => {
    await page.js(`
      window.__treeEvents = 0;
      const registry = window.__PLUMETA_EVENTS__;
      const dispatch = registry.dispatch.bind(registry);
      registry.dispatch = (event, payload) => {
        if (event === "plumeta://tree-changed") window.__treeEvents += 1;
        dispatch(event, payload);
      };`);
    writeFileSync(file("notas", "fuera.md"), "x");
    await page.waitFor(() => hasRow(file("notas", "fuera.md")), "the file made outside");
    mkdirSync(file("carpeta-fuera"));
    writeFileSync(file("carpeta-fuera", "dentro.md"), "x");
    await page.waitFor(() => hasRow(file("carpeta-fuera", "dentro.md")), "a folder made outside, with its file");

    await sleep(600);
    await page.js(`window.__treeEvents = 0;`);
    mkdirSync(file("lote"));
    for (let i = 0; i < 5000; i += 1) writeFileSync(file("lote", `n${String(i).padStart(4, "0")}.md`), "x");
    await page.waitFor(
      () => page.js(`const v = document.querySelector(".explorer-tree--virtual"); return v ? parseInt(v.style.height) : 0;`).then((h) => h >= 5000 * 33 - 1),
      "the 5,000 rows",
    );
    await sleep(1500);
    assert.equal(await page.js(`return window.__treeEvents`), 1, "one update for the burst");
    // The window keeps responding: frames come and a click reaches the page.
    const frames = await app.session.executeAsync(`
      const done = arguments[0]; const start = performance.now(); let n = 0;
      const tick = () => { n += 1; if (n === 10) done(performance.now() - start); else requestAnimationFrame(tick); };
      requestAnimationFrame(tick);`);
    assert.ok(frames < 2000, `10 frames took ${frames} ms`);
    await page.click(rowSelector(file("lote")));
    await page.waitFor(() => page.js(`return !document.querySelector(".explorer-tree--virtual")`), "the folder folded at a click");
  });
});
