// A writer's tools in the real program, with real key presses: the spelling
// underline under a misspelt Spanish word, find and replace in the document
// (also from the preview alone), and the search across the workspace that
// opens the file of a match at its line.
//
// With PLUMETA_SHOTS set to a folder, the search panel and the workspace
// search are saved there as screenshots in both themes.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { decodePng } from "./lib/png.mjs";
import { findWindow, ui } from "./lib/ui.mjs";

const shots = process.env.PLUMETA_SHOTS;

describe("writer's tools", () => {
  let app;
  let page;
  let root;
  const file = (...parts) => path.join(root, ...parts);

  before(async () => {
    root = mkdtempSync(path.join(tmpdir(), "plumeta-writer-"));
    mkdirSync(file("notas"));
    writeFileSync(file("uno.md"), "# Uno\n\nEl gato duerme. Otro gato mira.\n");
    writeFileSync(file("notas", "dos.md"), "# Dos\n\nlínea dos\nlínea tres\n\nAquí vive la Mariposa azul.\n");
    app = await startPlumeta();
    page = ui(app, await findWindow());
    await page.waitFor(() => page.js(`return !!document.querySelector(".explorer")`), "the explorer");
    await app.invoke("test:dialog_script", { answers: [root] });
    await page.click(".explorer__root");
    await page.waitFor(async () => (await page.texts(".explorer-tree__row")).length === 3, "the tree");
    await page.click(".explorer-tree__row", file("uno.md"));
    await page.waitFor(async () => (await page.editorText())?.startsWith("# Uno"), "uno.md in the editor");
  });

  after(async () => {
    await app?.stop();
    rmSync(root, { recursive: true, force: true });
  });

  const focusedField = () => page.js(`return document.activeElement?.getAttribute("name") ?? document.activeElement?.className ?? null`);
  // The editor's cursor line, read from its state.
  const cursorLine = () =>
    page.js(`const view = document.querySelector(".cm-content")?.cmTile?.root?.view;
      return view ? view.state.doc.lineAt(view.state.selection.main.head).number : null;`);
  // Saved as "{name}-{theme}.png", in the theme shown, then in the other one.
  const saveBothThemes = async (name) => {
    if (!shots) return;
    for (let i = 0; i < 2; i++) {
      const theme = await page.js(`return document.documentElement.classList.contains("dark") ? "dark" : "light"`);
      writeFileSync(path.join(shots, `${name}-${theme}.png`), await app.session.screenshot());
      await toggleTheme();
    }
  };
  const toggleTheme = () => page.js(`document.querySelector(".rail__button[title^='Tema']").click()`);

  it("underlines a misspelt Spanish word and not a right one", async () => {
    // At the end of the text, as a person types.
    await page.js(`const view = document.querySelector(".cm-content").cmTile.root.view;
      view.dispatch({ selection: { anchor: view.state.doc.length } }); view.focus();`);
    await page.type("\nla caasa y la casa ");
    await page.waitFor(async () => (await page.editorText())?.endsWith("la caasa y la casa "), "the typed words");
    // The boxes of both words, in page pixels.
    const boxes = await page.js(`const line = [...document.querySelectorAll(".cm-line")].find((l) => l.textContent.includes("caasa"));
      const text = line.firstChild.nodeType === 3 ? line.firstChild : line.querySelector("*").firstChild;
      const box = (word) => { const r = document.createRange(); const at = text.data.indexOf(word);
        r.setStart(text, at); r.setEnd(text, at + word.length); const b = r.getBoundingClientRect();
        return { x: b.x, y: b.y, w: b.width, h: b.height }; };
      return { ratio: window.devicePixelRatio, wrong: box("caasa"), right: box(" casa") };`);
    // The spelling marker is drawn in red under the word: count strongly red pixels just below each.
    const redUnder = (shot, box) => {
      let red = 0;
      const s = boxes.ratio;
      for (let y = Math.floor((box.y + box.h - 6) * s); y < Math.ceil((box.y + box.h + 4) * s); y++) {
        for (let x = Math.floor(box.x * s); x < Math.ceil((box.x + box.w) * s); x++) {
          const [r, g, b] = shot.pixel(x, y);
          if (r > 150 && r > 2 * g && r > 2 * b) red++;
        }
      }
      return red;
    };
    let counts = null;
    await page.waitFor(async () => {
      const shot = decodePng(await app.session.screenshot());
      counts = { wrong: redUnder(shot, boxes.wrong), right: redUnder(shot, boxes.right) };
      return counts.wrong >= 5;
    }, "the spelling underline under «caasa»");
    assert.equal(counts.right, 0, `red under «casa»: ${JSON.stringify(counts)}`);
  });

  it("Ctrl+F finds and Ctrl+H replaces, with the panel in Spanish", async () => {
    await page.press("ctrl+f");
    await page.waitFor(async () => (await focusedField()) === "search", "the search field");
    const texts = await page.js(`return [...document.querySelectorAll(".cm-search button, .cm-search label")].map((e) => e.textContent.trim())`);
    assert.deepEqual(texts, ["siguiente", "anterior", "todas", "distinguir mayúsculas", "expresión regular", "palabra completa", "reemplazar", "reemplazar todas", "×"]);
    await page.type("gato");
    await page.press("Return");
    const selected = () =>
      page.js(`const view = document.querySelector(".cm-content").cmTile.root.view;
        const { from, to } = view.state.selection.main; return view.state.sliceDoc(from, to);`);
    await page.waitFor(async () => (await selected()) === "gato", "the first match selected");
    await saveBothThemes("search-panel");

    await page.press("ctrl+h");
    await page.waitFor(async () => (await focusedField()) === "replace", "the replace field");
    await page.type("perro");
    await page.waitFor(() => page.js(`return document.querySelector(".cm-search [name=replace]").value === "perro"`), "the replacement typed");
    await page.click(".cm-search button", "reemplazar todas");
    await page.waitFor(async () => (await page.editorText())?.includes("El perro duerme. Otro perro mira."), "both replaced");
    await page.press("Escape");
    await page.waitFor(() => page.js(`return document.querySelector(".cm-search") === null`), "the panel closed");
  });

  it("Ctrl+F in the preview alone shows the editor with its search", async () => {
    await page.click(".view-mode-switch button", "Preview");
    await page.waitFor(() => page.js(`return document.querySelector(".cm-editor") === null`), "the preview alone");
    await page.press("ctrl+f");
    await page.waitFor(async () => (await focusedField()) === "search", "the search field in the editor");
    await page.press("Escape");
  });

  it("Ctrl+Shift+F finds a word in another file and opens it at its line", async () => {
    await page.press("ctrl+shift+f");
    await page.waitFor(() => page.js(`return document.activeElement?.classList.contains("workspace-search__field")`), "the search field");
    // Without its accent and in lower case.
    await page.type("aqui vive la mariposa");
    // Each key press started a search; the last one ends with its summary.
    await page.waitFor(
      () => page.js(`return document.querySelector(".workspace-search__field").value === "aqui vive la mariposa"`),
      "the whole query typed",
    );
    await page.waitFor(async () => (await page.texts(".workspace-search__summary")).join() === "1 resultado en 1 archivo", "the summary");
    assert.deepEqual(await page.texts(".workspace-search__file-base"), ["dos.md"]);
    assert.deepEqual(await page.texts(".workspace-search__line mark"), ["Aquí vive la Mariposa"]);
    assert.deepEqual(await page.texts(".workspace-search__line-number"), ["6"]);
    await saveBothThemes("workspace-search");

    // The theme switches for the screenshots redraw the panel; a click that
    // lands during a redraw on a loaded machine is lost, so it is given again.
    for (let attempt = 0; attempt < 3 && !(await page.tabs()).includes("dos.md"); attempt++) {
      await page.click(".workspace-search__line");
      const until = Date.now() + 4000;
      while (Date.now() < until && !(await page.tabs()).includes("dos.md")) await new Promise((r) => setTimeout(r, 100));
    }
    let seen = "";
    await page
      .waitFor(async () => {
        seen = `${await page.status()} | ${(await page.tabs()).join()}`;
        return (await page.tabs()).includes("dos.md");
      }, "dos.md open")
      .catch((error) => assert.fail(`${error.message}; status and tabs: ${seen}`));
    await page.waitFor(async () => (await cursorLine()) === 6, "the cursor on line 6");
    assert.equal(await page.js(`return document.activeElement?.classList.contains("cm-content")`), true);
  });
});
