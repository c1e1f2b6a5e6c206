// The application window in the real program: the grid's sizes, the explorer
// toggle, new tabs and two editor groups from the keyboard, the division of a
// document's split kept per document, the text zoom, and one document shown in
// both groups.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const CONTROL = "\uE009";

describe("application window", () => {
  let app;
  let scratch;

  before(async () => {
    scratch = mkdtempSync(path.join(tmpdir(), "plumeta-shell-"));
    app = await startPlumeta();
    await waitFor(() => app.session.find(".tab-row__new").catch(() => null), { what: "the shell" });
  });
  after(async () => {
    await app?.stop();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  const run = (script, args) => app.session.execute(script, args);
  /** Key chords through the web view, one after the other. */
  async function keys(...chords) {
    const actions = [];
    for (const chord of chords) {
      for (const value of chord) actions.push({ type: "keyDown", value });
      for (const value of [...chord].reverse()) actions.push({ type: "keyUp", value });
    }
    await app.session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    await app.session.request("DELETE", "/actions");
  }
  const box = (selector) =>
    run(
      `const r = document.querySelector(arguments[0])?.getBoundingClientRect();
       return r ? { x: r.x, y: r.y, width: r.width, height: r.height } : null;`,
      [selector],
    );
  const groupCount = () => run(`return document.querySelectorAll("section.editor-group").length;`);
  const tabNames = () =>
    run(`return [...document.querySelectorAll(".tab-strip__section")].map((s) => [...s.querySelectorAll(".tab__name")].map((n) => n.textContent));`);

  it("lays out rail, explorer and main column at 1400 × 900, and starts with one empty group and 'Listo'", async () => {
    assert.equal(await run(`return window.innerWidth;`), 1400);
    const rail = await box("nav.rail");
    const explorer = await box(".app > :nth-child(2)");
    const main = await box("main.main-column");
    assert.deepEqual([rail.x, rail.width], [0, 56]);
    assert.deepEqual([explorer.x, explorer.width], [56, 256]);
    assert.deepEqual([main.x, main.width], [312, 1088]);
    assert.equal(main.height, await run(`return window.innerHeight;`));
    assert.equal((await box("header.header")).height, 57);
    assert.equal((await box("nav.tab-strip")).height, 45);
    assert.equal((await box("footer.status-bar")).height, 31);
    assert.equal(await groupCount(), 1);
    assert.equal(await run(`return document.querySelector('[role="status"]').textContent;`), "Listo");
    assert.equal(await run(`return document.querySelector(".empty-state h2")?.textContent;`), "Ningún documento abierto");
  });

  it("hides and shows the explorer with Ctrl+\\ and with the menu's 'Alternar explorador'", async () => {
    const explorerShown = () => run(`return document.querySelector(".app").dataset.explorer === "shown";`);
    await app.session.click(await app.session.find("header.header"));
    await keys(CONTROL + "\\");
    await waitFor(async () => !(await explorerShown()), { what: "the explorer hidden" });
    const main = await box("main.main-column");
    assert.deepEqual([main.x, main.width], [56, 1344]);
    assert.equal(await run(`return document.querySelectorAll(".app > *").length;`), 2);
    await app.invoke("test:emit", { event: "plumeta://menu", payload: "plumeta:sidebar" });
    await waitFor(explorerShown, { what: "the explorer shown" });
    assert.equal((await box("main.main-column")).x, 312);
  });

  it("opens a tab with Ctrl+N, and Ctrl+D makes two groups that each show their own document", async () => {
    await keys(CONTROL + "n");
    await waitFor(async () => (await tabNames()).flat().length === 1, { what: "one tab" });
    await waitFor(() => run(`return !!document.querySelector(".cm-content");`), { what: "the editor", timeoutMs: 30000 });
    await keys(CONTROL + "d");
    await waitFor(async () => (await groupCount()) === 2, { what: "two groups" });
    assert.deepEqual(await tabNames(), [["Sin título.md"], []]);
    assert.equal(await run(`return document.querySelector("section.editor-group[data-focused]").getAttribute("aria-label");`), "Grupo de edición 2");
    await keys(CONTROL + "n");
    await waitFor(async () => (await tabNames())[1].length === 1, { what: "a tab in group 2" });
    const shown = await run(
      `return [...document.querySelectorAll(".tab-strip__section")].map((s) => s.querySelector(".tab[data-shown]")?.dataset.doc);`,
    );
    assert.equal(shown.length, 2);
    assert.notEqual(shown[0], shown[1]);
    await waitFor(() => run(`return document.querySelectorAll(".cm-content").length === 2;`), { what: "two editors" });
  });

  it("keeps the tab sections equal while the groups' divider moves", async () => {
    // The divider is one pixel wide: focus it as the Tab key would.
    await run(`document.querySelector(".editor-groups__divider").focus();`);
    await keys(["\uE011"]); // Home: as far left as it goes
    await waitFor(async () => {
      const [first, second] = await run(`return [...document.querySelectorAll("section.editor-group")].map((g) => g.getBoundingClientRect().width);`);
      return first < second * 0.5;
    }, { what: "the divider moved" });
    const widths = await run(`return [...document.querySelectorAll(".tab-strip__section")].map((s) => s.getBoundingClientRect().width);`);
    assert.ok(Math.abs(widths[0] - widths[1]) <= 1, `sections ${widths}`);
  });

  it("remembers the editor/preview division per document across tab switches", async () => {
    const group1 = "section.editor-group[data-group='1']";
    const divider = `${group1} [aria-label='Redimensionar paneles']`;
    await app.session.click(await app.session.find(`${group1} [data-mode='split']`));
    await waitFor(() => run(`return !!document.querySelector(arguments[0]);`, [divider]), { what: "the split", timeoutMs: 30000 });
    const share = () => run(`return Math.round(Number(document.querySelector(arguments[0])?.getAttribute("aria-valuenow")));`, [divider]);
    const section1 = ".tab-strip__section[data-group='1']";
    const shownId = await run(`return document.querySelector(arguments[0] + " .tab[data-shown]").dataset.doc;`, [section1]);
    assert.equal(await share(), 50);
    await app.session.click(await app.session.find(divider));
    await keys(["\uE014"], ["\uE014"]); // right arrow twice: 5 points each
    await waitFor(async () => (await share()) === 60, { what: "the divider at 60" });
    // Another document in the same group, then back.
    await app.session.click(await app.session.find(`${group1} .editor-group__body`));
    await app.session.click(await app.session.find(".tab-row__new"));
    await waitFor(() => run(`return document.querySelector(arguments[0] + " .tab[data-shown]").dataset.doc !== arguments[1];`, [section1, shownId]), {
      what: "the new tab in group 1",
    });
    await waitFor(async () => (await share()) === 50, { what: "halves for the new document", timeoutMs: 30000 });
    await app.session.click(await app.session.find(`${section1} .tab[data-doc='${shownId}'] .tab__main`));
    await waitFor(async () => (await share()) === 60, { what: "the first document's division back", timeoutMs: 30000 });
  });

  it("zoom keys change the status bar's zoom field and the preview's data-zoom", async () => {
    const zoomField = () => run(`return document.querySelector(".status-bar__zoom")?.textContent ?? null;`);
    const dataZoom = () =>
      run(`return document.querySelector("section.editor-group[data-group='1'] .preview-pane__scroll").getAttribute("data-zoom");`);
    assert.equal(await zoomField(), null);
    assert.equal(await dataZoom(), null);
    await keys(CONTROL + "=");
    await waitFor(async () => (await zoomField()) === "110%", { what: "zoom 110" });
    assert.equal(await dataZoom(), "110");
    await keys(CONTROL + "=", CONTROL + "=");
    await waitFor(async () => (await zoomField()) === "150%", { what: "zoom 150" });
    assert.equal(await dataZoom(), "150");
    // A document just shown gets its preview a couple of frames after its editor.
    await waitFor(
      () => run(`return !!document.querySelector("section.editor-group[data-group='1'] .preview-pane__scroll > *");`),
      { what: "the preview's content" },
    );
    assert.equal(
      await run(`return getComputedStyle(document.querySelector("section.editor-group[data-group='1'] .preview-pane__scroll > *")).zoom;`),
      "1.5",
    );
    await keys(CONTROL + "-");
    await waitFor(async () => (await zoomField()) === "125%", { what: "zoom 125" });
    await keys(CONTROL + "0");
    await waitFor(async () => (await zoomField()) === null, { what: "zoom reset" });
    assert.equal(await dataZoom(), null);
  });

  it("shows one document in both groups: typing in one editor updates the other group's preview", async () => {
    // Close group 2, then open a file, split, and open the same file there.
    await app.session.click(await app.session.find("section.editor-group[data-group='2'] .editor-group__close"));
    await waitFor(async () => (await groupCount()) === 1, { what: "one group" });
    const file = path.join(scratch, "compartido.md");
    writeFileSync(file, "# Compartido\n");
    await app.invoke("test:dialog_script", { answers: [file] });
    await app.session.click(await app.session.find(".header__open"));
    await waitFor(() => run(`return document.querySelector(".tab[data-shown] .tab__name")?.textContent === "compartido.md";`), {
      what: "the file's tab",
    });
    await keys(CONTROL + "d");
    await waitFor(async () => (await groupCount()) === 2, { what: "two groups" });
    await app.invoke("test:dialog_script", { answers: [file] });
    await app.session.click(await app.session.find(".header__open"));
    await waitFor(async () => (await tabNames())[1].includes("compartido.md"), { what: "the file in group 2" });
    // Group 2 shows it in the editor only; group 1 in its own mode with the preview.
    await app.session.click(await app.session.find("section.editor-group[data-group='2'] [data-mode='editor']"));
    await app.session.click(await app.session.find("section.editor-group[data-group='1'] [data-mode='preview']"));
    await waitFor(() => run(`return !!document.querySelector("section.editor-group[data-group='1'] article.plumeta-readable h1");`), {
      what: "group 1's preview",
      timeoutMs: 30000,
    });
    await app.session.click(await app.session.find("section.editor-group[data-group='2'] .cm-content"));
    await keys([CONTROL, "\uE010"], ..."\nSegunda línea");
    await waitFor(
      () => run(`return document.querySelector("section.editor-group[data-group='1'] article.plumeta-readable")?.textContent.includes("Segunda línea");`),
      { what: "the typed text in group 1's preview" },
    );
    // Both tabs show the dirty dot.
    assert.equal(await run(`return document.querySelectorAll('.tab[data-shown] .tab__dirty').length;`), 2);
  });

  it("draws the tab row's '+' as a 40-pixel square on the row's bottom line, and the export drop-down 287 pixels wide", async () => {
    const plus = await box(".tab-row__new");
    const strip = await box("nav.tab-strip");
    assert.deepEqual([plus.width, plus.height], [40, 40]);
    assert.equal(plus.y + plus.height, strip.y + strip.height);
    await app.session.click(await app.session.find(".export-menu__trigger"));
    const menu = await waitFor(() => box(".export-menu__content"), { what: "the export drop-down" });
    assert.equal(menu.width, 287);
    if (process.env.PLUMETA_SHOTS) {
      const { writeFileSync: write } = await import("node:fs");
      write(path.join(process.env.PLUMETA_SHOTS, "shell-tab-row.png"), await app.session.screenshot());
    }
    await keys(["\uE00C"]);
    await waitFor(async () => (await box(".export-menu__content")) === null, { what: "the drop-down to close" });
  });
});
