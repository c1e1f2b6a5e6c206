// Working from the keyboard alone, with real key presses: how many Tab stops
// lie before the editor, the focus after Ctrl+N and after opening a file
// from the tree with Enter, and the arrow keys in the tree.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { findWindow, ui } from "./lib/ui.mjs";

describe("keyboard", () => {
  let app;
  let page;
  let root;
  const file = (...parts) => path.join(root, ...parts);

  before(async () => {
    root = mkdtempSync(path.join(tmpdir(), "plumeta-keys-"));
    mkdirSync(file("guias"));
    writeFileSync(file("guias", "inicio.md"), "# Inicio\n");
    writeFileSync(file("guias", "uso.md"), "# Uso\n");
    for (const name of ["a", "b", "c", "d", "e", "f", "g", "h"]) writeFileSync(file(`${name}.md`), `# ${name}\n`);
    app = await startPlumeta();
    page = ui(app, await findWindow());
    await page.waitFor(() => page.js(`return !!document.querySelector(".explorer")`), "the explorer");
    await app.invoke("test:dialog_script", { answers: [root] });
    await page.click(".explorer__root");
    await page.waitFor(async () => (await page.texts(".explorer-tree__row")).length === 11, "the tree");
  });

  after(async () => {
    await app?.stop();
    rmSync(root, { recursive: true, force: true });
  });

  const focused = () =>
    page.js(`const e = document.activeElement;
      return e ? (e.classList.contains("cm-content") ? "editor" : e.title || e.getAttribute("aria-label") || e.textContent.trim()) : null;`);

  it("Ctrl+N puts the focus in the new document's editor", async () => {
    await page.click(".explorer-tree__row", file("a.md"));
    await page.waitFor(async () => (await page.editorText())?.startsWith("# a"), "a.md in the editor");
    await page.press("ctrl+n");
    await page.waitFor(async () => (await focused()) === "editor", "the focus in the new editor");
    await page.type("hola");
    await page.waitFor(async () => (await page.editorText()) === "hola", "typing into the new document");
  });

  it("the tree is one Tab stop, moved with the arrow keys, and Enter opens a file into its editor", async () => {
    // From the first row of the tree: arrows move, right and left open and close a folder.
    await page.js(`document.querySelector(".explorer-tree__row[tabindex='0']").focus()`);
    await page.press("Home");
    assert.equal(await focused(), file("guias"));
    await page.press("Left");
    await page.waitFor(async () => (await page.texts(".explorer-tree__row")).length === 9, "the folder closed");
    await page.press("Right", "Right");
    assert.equal(await focused(), file("guias", "inicio.md"));
    await page.press("Down", "Down", "Down");
    assert.equal(await focused(), file("b.md"));
    const stops = await page.js(`return [...document.querySelectorAll(".explorer-tree__row")].filter((b) => b.tabIndex === 0).length`);
    assert.equal(stops, 1);

    await page.press("Return");
    await page.waitFor(async () => (await page.editorText())?.startsWith("# b"), "b.md in the editor");
    await page.waitFor(async () => (await focused()) === "editor", "the focus in its editor");
  });

  it("Ctrl+Tab and Ctrl+Shift+Tab go round the tabs of the focused group", async () => {
    const shown = () => page.js(`return document.querySelector(".tab[data-shown] .tab__name")?.textContent ?? null`);
    assert.deepEqual(await page.tabs(), ["a.md", "Sin título.md", "b.md"]);
    assert.equal(await shown(), "b.md");
    await page.press("ctrl+Tab");
    await page.waitFor(async () => (await shown()) === "a.md", "round to the first tab");
    await page.waitFor(async () => (await focused()) === "editor", "the focus in its editor");
    await page.press("ctrl+shift+Tab", "ctrl+shift+Tab");
    await page.waitFor(async () => (await shown()) === "Sin título.md", "two tabs back");
  });

  it("few Tab stops lie before the editor", async () => {
    await page.js(`document.activeElement?.blur(); document.body.focus();`);
    const visited = [];
    while ((await focused()) !== "editor" && visited.length < 60) {
      await page.press("Tab");
      visited.push(await focused());
    }
    assert.ok(visited.length <= 30, `${visited.length} Tab presses to reach the editor: ${visited.join(" | ")}`);
  });
});
