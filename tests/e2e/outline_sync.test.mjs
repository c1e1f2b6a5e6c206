import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { pasteIntoEditor, pressChords } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

// Forty sections, long enough that both panes scroll well past a screen.
const SECTIONS = 40;
const DOC =
  "# Manual\n\nIntroducción.\n\n" +
  Array.from(
    { length: SECTIONS },
    (_, n) =>
      `## Sección ${n}\n\n` +
      Array.from({ length: 4 }, (__, p) => `Párrafo ${p} de la sección ${n}, con texto de relleno para ocupar una línea.`).join("\n\n") +
      (n % 10 === 3 ? "\n\n### Detalle\n\n- uno\n- dos\n" : "") +
      "\n\n",
  ).join("");

/** Source line (from 0) of the first line holding `text`. */
const lineOf = (text) => DOC.split("\n").findIndex((line) => line === text);

// The editor's view, its top line (from 0) and cursor line, and the preview's scroll.
const PANES = `
  const view = document.querySelector(".cm-content")?.cmTile?.root?.view;
  const scroller = document.querySelector(".preview-pane__scroll");
  if (!view || !scroller) return null;
  const height = view.scrollDOM.getBoundingClientRect().top - view.documentTop;
  const top = height <= 0 ? 0 : view.state.doc.lineAt(view.lineBlockAtHeight(height).from).number - 1;
  const cursor = view.state.doc.lineAt(view.state.selection.main.head).number - 1;
  // The preview heading nearest below the top of its pane.
  const paneTop = scroller.getBoundingClientRect().top;
  const heading = Array.from(scroller.querySelectorAll("h1, h2, h3"))
    .find((h) => h.getBoundingClientRect().bottom > paneTop + 2);
  return { top, cursor, editorScroll: view.scrollDOM.scrollTop, previewScroll: scroller.scrollTop,
    previewHeading: heading ? heading.textContent : null,
    previewHeadingAt: heading ? heading.getBoundingClientRect().top - paneTop : null };`;

describe("outline and scroll sync", () => {
  let app;
  const panes = () => app.session.execute(PANES);
  // The editor scrolled by the user's wheel (which makes it lead the sync) so
  // that the given 0-based line is at its top.
  const scrollEditorTo = (line) =>
    app.session.execute(`const [line] = arguments;
      const view = document.querySelector(".cm-content").cmTile.root.view;
      view.scrollDOM.dispatchEvent(new WheelEvent("wheel", { bubbles: true }));
      const block = view.lineBlockAt(view.state.doc.line(line + 1).from);
      view.scrollDOM.scrollTop = block.top + (view.documentTop - view.scrollDOM.getBoundingClientRect().top + view.scrollDOM.scrollTop);`,
    [line]);
  before(async () => {
    app = await startPlumeta();
    await waitFor(() => app.session.execute(`const add = document.querySelector(".tab-row__new");
      if (add) add.click();
      return !!add;`), { what: "the new-document button" });
    await waitFor(
      () => app.session.execute(`return !!document.querySelector(".cm-content") && !!document.querySelector("article.plumeta-readable")`),
      { what: "the editor and the preview", timeoutMs: 20000 },
    );
    await pasteIntoEditor(app.session, DOC);
    await waitFor(
      () => app.session.execute(`return (document.querySelector("article.plumeta-readable")?.textContent ?? "").includes("Sección ${SECTIONS - 1}")`),
      { what: "the pasted document in the preview", timeoutMs: 30000 },
    );
  });
  after(() => app?.stop());

  it("lists the headings as a tree from its shortcut, and a click moves the editor and the preview", async () => {
    await pressChords(app.session, ["\uE009", "\uE008", "t"]);
    const rows = await waitFor(
      () => app.session.execute(`const rows = Array.from(document.querySelectorAll(".outline [role=treeitem]"));
        return rows.length > 0 ? rows.map((r) => [r.getAttribute("aria-level"), r.textContent]) : null;`),
      { what: "the outline's rows", timeoutMs: 20000 },
    );
    const expected = [["1", "H1Manual"]];
    for (let n = 0; n < SECTIONS; n++) {
      expected.push(["2", `H2Sección ${n}`]);
      if (n % 10 === 3) expected.push(["3", "H3Detalle"]);
    }
    assert.deepEqual(rows, expected);

    const target = "## Sección 27";
    await app.session.execute(`Array.from(document.querySelectorAll(".outline [role=treeitem]"))
      .find((r) => r.textContent === "H2Sección 27").click();`);
    const at = await waitFor(async () => {
      const p = await panes();
      return p && p.cursor === lineOf(target) && Math.abs(p.top - lineOf(target)) <= 1 && p.previewHeading === "Sección 27" ? p : null;
    }, { what: "the editor and the preview at the heading", timeoutMs: 10000 });
    assert.ok(Math.abs(at.previewHeadingAt) < 40, `the heading stands ${at.previewHeadingAt}px from the preview's top`);
    // The heading clicked is the one marked as current.
    await waitFor(() => app.session.execute(
      `return document.querySelector(".outline [aria-current=location]")?.textContent === "H2Sección 27"`),
    { what: "the clicked heading marked as current" });
  });

  it("scrolls the preview with the editor, and the editor with the preview", async () => {
    // The user scrolls the editor to a section.
    const editorTarget = lineOf("## Sección 12");
    await scrollEditorTo(editorTarget);
    const followed = await waitFor(async () => {
      const p = await panes();
      // The editor's offset is whole pixels: its top may still show the line above.
      return p && Math.abs(p.top - editorTarget) <= 1 && p.previewHeading === "Sección 12" && Math.abs(p.previewHeadingAt) < 20 ? p : null;
    }, { what: "the preview beside the editor's section 12", timeoutMs: 10000 });
    assert.ok(followed.previewScroll > 0);
    // The outline follows the reader.
    await waitFor(() => app.session.execute(
      `return document.querySelector(".outline [aria-current=location]")?.textContent === "H2Sección 12"`),
    { what: "section 12 marked as current" });

    // The user scrolls the preview to another section.
    await app.session.execute(`const scroller = document.querySelector(".preview-pane__scroll");
      scroller.dispatchEvent(new WheelEvent("wheel", { bubbles: true }));
      const heading = Array.from(scroller.querySelectorAll("h2")).find((h) => h.textContent === "Sección 33");
      scroller.scrollTop += heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top;`);
    const back = await waitFor(async () => {
      const p = await panes();
      return p && p.previewHeading === "Sección 33" && Math.abs(p.top - lineOf("## Sección 33")) <= 1 ? p : null;
    }, { what: "the editor beside the preview's section 33", timeoutMs: 10000 });
    // Settled: neither pane moves on by itself (no loop between them).
    await new Promise((resolve) => setTimeout(resolve, 300));
    const still = await panes();
    assert.equal(still.editorScroll, back.editorScroll);
    assert.equal(still.previewScroll, back.previewScroll);
  });

  it("keeps the cursor's heading current while typing below the editor's top", async () => {
    // The editor's top in section 20 (a line past its title: the top may
    // show the line above); the cursor in section 21, in sight.
    const top = lineOf("## Sección 20") + 1;
    const paragraph = lineOf("Párrafo 1 de la sección 21, con texto de relleno para ocupar una línea.");
    await scrollEditorTo(top);
    const current = () => app.session.execute(`return document.querySelector(".outline [aria-current=location]")?.textContent ?? null`);
    await waitFor(async () => (await current()) === "H2Sección 20", { what: "the top's section marked as current" });
    await app.session.execute(`const view = document.querySelector(".cm-content").cmTile.root.view;
      view.dispatch({ selection: { anchor: view.state.doc.line(arguments[0] + 1).to } });
      view.focus();`, [paragraph]);
    await waitFor(async () => (await current()) === "H2Sección 21", { what: "the cursor's section marked as current" });
    // Each keystroke re-renders the preview, which puts it beside the editor
    // again; the editor did not scroll, so the current heading stays.
    for (const key of "abc") await pressChords(app.session, [key]);
    await waitFor(
      () => app.session.execute(`return (document.querySelector("article.plumeta-readable")?.textContent ?? "").includes("una línea.abc")`),
      { what: "the typed text in the preview" },
    );
    await app.session.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));`);
    assert.equal(await current(), "H2Sección 21");

    // The cursor on the editor's last line in sight, then moved down with
    // keys: the editor scrolls to keep it in sight, and its section, not the
    // top's, is the current one.
    await app.session.execute(`const view = document.querySelector(".cm-content").cmTile.root.view;
      const bottom = view.scrollDOM.getBoundingClientRect().bottom - view.documentTop - 30;
      view.dispatch({ selection: { anchor: view.lineBlockAtHeight(bottom).from } });
      view.focus();`);
    for (let i = 0; i < 8; i++) await pressChords(app.session, ["\uE015"]);
    const moved = await waitFor(async () => {
      const p = await panes();
      return p && p.editorScroll > 0 ? p : null;
    }, { what: "the cursor moved down" });
    await app.session.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));`);
    const settled = await panes();
    const lines = DOC.split("\n");
    let heading = settled.cursor;
    while (heading > 0 && !lines[heading].startsWith("## ")) heading--;
    assert.ok(settled.cursor - settled.top > 10, `the cursor (line ${settled.cursor}) is below the top (line ${settled.top})`);
    assert.notEqual(moved, null);
    assert.equal(await current(), `H2${lines[heading].slice(3)}`);
  });

  it("keeps the preview beside the editor at another text zoom", async () => {
    await pressChords(app.session, ["\uE009", "="], ["\uE009", "="]);
    await waitFor(() => app.session.execute(`return document.querySelector(".preview-pane__scroll")?.dataset.zoom === "125"`),
      { what: "the preview zoomed to 125%" });
    const editorTarget = lineOf("## Sección 20");
    await scrollEditorTo(editorTarget);
    let last = null;
    await waitFor(async () => {
      const p = (last = await panes());
      return p && Math.abs(p.top - editorTarget) <= 1 && p.previewHeading === "Sección 20" && Math.abs(p.previewHeadingAt) < 30 ? p : null;
    }, { what: "the zoomed preview beside the editor's section 20", timeoutMs: 10000 }).catch((error) => {
      throw new Error(`${error.message}: ${JSON.stringify(last)}`);
    });
    await pressChords(app.session, ["\uE009", "0"]);
  });

  it("shows the outline in both themes", async () => {
    const shots = process.env.PLUMETA_SHOTS;
    if (!shots) return;
    for (const theme of ["dark", "light"]) {
      await app.session.execute(`const [theme] = arguments;
        if (document.documentElement.classList.contains("dark") !== (theme === "dark"))
          document.querySelector(".rail__button[title^='Tema']").click();`, [theme]);
      await waitFor(() => app.session.execute(`const [theme] = arguments;
        return document.documentElement.classList.contains("dark") === (theme === "dark");`, [theme]));
      writeFileSync(path.join(shots, `outline-${theme}.png`), await app.session.screenshot());
    }
    // The preference that turns the sync off, in the editor's section.
    await pressChords(app.session, ["\uE009", ","]);
    await waitFor(() => app.session.execute(`return !!document.querySelector(".plumeta-prefs__nav")`), { what: "the preferences" });
    await waitFor(() => app.session.execute(`const button = Array.from(document.querySelectorAll(".plumeta-prefs__nav-item"))
        .find((b) => b.textContent.trim() === "Editor");
      button.click();
      const toggle = document.querySelector(".plumeta-prefs__panel[data-panel=editor] [aria-label='Sincronizar desplazamiento']");
      toggle?.scrollIntoView({ block: "center" });
      return toggle?.getAttribute("data-state") === "checked";`),
    { what: "the preference, on, in the editor's section" });
    writeFileSync(path.join(shots, "outline-preference.png"), await app.session.screenshot());
    await pressChords(app.session, ["\uE00C"]);
  });
});
