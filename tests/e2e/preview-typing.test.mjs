import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startPlumeta } from "./lib/plumeta.mjs";
import { waitFor } from "./lib/webdriver.mjs";

// About 200 KB of mixed Markdown: prose, lists, task lists, tables, quotes,
// code blocks in several languages, some with a line wider than the preview,
// and a few diagrams.
function makeDocument(bytes) {
  const langs = ["ts", "python", "json", "bash"];
  const parts = ["# Documento largo\n"];
  let size = parts[0].length;
  for (let n = 0; size < bytes; n++) {
    const section = [
      `## Sección ${n}`,
      "",
      `Párrafo ${n} con **negrita**, *cursiva*, \`código\`, ~~tachado~~ y [un enlace](https://example.com/${n}).`,
      "",
      `- elemento ${n}.1`,
      `- [x] tarea ${n}`,
      `  - anidado ${n}`,
      "",
      "| A | B |",
      "|:--|--:|",
      `| ${n} | ${n * 2} |`,
      "",
      `> Cita ${n}.`,
      "",
      ...(n % 6 === 0 ? ["```" + langs[n % langs.length], `valor = ${n}`, "```", ""] : []),
      ...(n % 40 === 9 ? ["```", `ancho_${n} = ` + "1234567890 ".repeat(30), "```", ""] : []),
      ...(n % 150 === 5 ? ["```mermaid", "graph TD", `  A${n} --> B${n}`, "```", ""] : []),
    ].join("\n");
    parts.push(section);
    size += section.length + 1;
  }
  return parts.join("\n");
}

// Puts the text into the source editor the way a paste from the clipboard does.
async function paste(session, text) {
  await session.execute(
    `const [text] = arguments;
     const content = document.querySelector(".cm-content");
     content.focus();
     document.execCommand("selectAll");
     const data = new DataTransfer();
     data.setData("text/plain", text);
     content.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));`,
    [text],
  );
}

// The editor's whole text, as a copy to the clipboard gives it (the editor
// keeps only the lines on screen in the page).
async function editorText(session) {
  await session.execute(`document.querySelector(".cm-content").focus();`);
  await session.request("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions: [
      { type: "keyDown", value: "\uE009" }, { type: "keyDown", value: "a" },
      { type: "keyUp", value: "a" }, { type: "keyUp", value: "\uE009" },
    ] }],
  });
  await session.request("DELETE", "/actions");
  return session.execute(`
    const data = new DataTransfer();
    document.querySelector(".cm-content").dispatchEvent(
      new ClipboardEvent("copy", { clipboardData: data, bubbles: true, cancelable: true }));
    return data.getData("text/plain");`);
}

// The preview once highlighting and diagrams are done and `marker` shows, with
// what differs between two drawings of one diagram (element ids, run tokens)
// left out; null while not settled.
const SETTLED_PREVIEW = `
  const [marker] = arguments;
  const article = document.querySelector("article.plumeta-readable");
  if (!article || !(article.textContent || "").includes(marker)) return null;
  const codeFigures = Array.from(article.querySelectorAll("figure.plumeta-code"));
  // Code with no language stays plain; every block with one ends highlighted.
  const labelled = codeFigures.filter((f) => f.querySelector(":scope > figcaption.plumeta-lang"));
  if (!labelled.every((f) => f.querySelector("pre.shiki"))) return null;
  const code = codeFigures.length;
  const figures = Array.from(article.querySelectorAll("[data-plumeta-diagram]"));
  if (!figures.every((f) => ["ready", "error"].includes(f.getAttribute("data-plumeta-diagram-state")))) return null;
  const copy = article.cloneNode(true);
  // A long document's blocks stand in runs, which may be cut differently
  // after typing than after a fresh render: compare the blocks themselves.
  for (const run of copy.querySelectorAll(":scope > .plumeta-blocks")) run.replaceWith(...run.childNodes);
  for (const figure of copy.querySelectorAll("[data-plumeta-diagram]")) {
    figure.removeAttribute("data-plumeta-diagram-token");
    const svg = figure.querySelector("svg");
    if (svg) svg.replaceWith("drawn");
  }
  return { html: copy.innerHTML, blocks: copy.children.length, code, diagrams: figures.length };`;

// Far code blocks and diagrams are highlighted and drawn once they come near
// the viewport: scroll the preview through the whole document, a screen at a
// time, each step once the code and diagrams in sight are finished. A wheel
// event first makes the preview lead the scroll sync, as the user's wheel
// does, so that the editor follows it rather than pulling it back.
const SCROLL_PREVIEW = `const pane = document.querySelector(".preview-pane__scroll");
  pane.dispatchEvent(new WheelEvent("wheel", { bubbles: true }));`;
async function bringEveryBlockNear(session) {
  await session.execute(`${SCROLL_PREVIEW} pane.scrollTop = 0;`);
  for (let step = 0; step < 2000; step += 1) {
    await waitFor(
      () =>
        session.execute(`const pane = document.querySelector(".preview-pane__scroll");
          const view = pane.getBoundingClientRect();
          const inSight = (el) => { const r = el.getBoundingClientRect(); return r.bottom > view.top && r.top < view.bottom; };
          const article = document.querySelector("article.plumeta-readable");
          const code = Array.from(article.querySelectorAll("figure.plumeta-code"))
            .filter((f) => f.querySelector(":scope > figcaption.plumeta-lang") && inSight(f));
          const diagrams = Array.from(article.querySelectorAll("[data-plumeta-diagram]")).filter(inSight);
          return code.every((f) => f.querySelector("pre.shiki")) &&
            diagrams.every((f) => ["ready", "error"].includes(f.getAttribute("data-plumeta-diagram-state")));`),
      { what: `the code and diagrams in sight at step ${step}`, timeoutMs: 30000, intervalMs: 50 },
    );
    const end = await session.execute(`${SCROLL_PREVIEW}
      if (pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 1) return true;
      pane.scrollTop += pane.clientHeight;
      return false;`);
    if (end) break;
  }
}

/**
 * Waits until the preview shows the text with `marker` and, when given, all
 * its `sections` (a paste into an empty document goes in a part at a time),
 * then until every block, brought near once, is highlighted and drawn.
 */
async function settledPreview(session, marker, what, timeoutMs, sections = 0) {
  await waitFor(
    () =>
      session.execute(
        `const article = document.querySelector("article.plumeta-readable");
         if (!article) return false;
         // Far blocks waiting as placeholders are made as the preview is scrolled through.
         if (article.querySelector(".plumeta-pending")) return true;
         return (article.textContent || "").includes(arguments[0]) && article.querySelectorAll("h2").length >= arguments[1];`,
        [marker, sections],
      ),
    { what: `${what}: the text`, timeoutMs, intervalMs: 250 },
  );
  await bringEveryBlockNear(session);
  return waitFor(() => session.execute(SETTLED_PREVIEW, [marker]), { what, timeoutMs, intervalMs: 250 });
}

describe("typing beside the live preview", () => {
  let app;
  before(async () => {
    app = await startPlumeta();
    // The window starts with an empty group: a new document shows the editor beside its preview.
    await waitFor(() => app.session.execute(`const add = document.querySelector(".tab-row__new");
      if (add) add.click();
      return !!add;`), { what: "the new-document button" });
    await waitFor(
      () => app.session.execute(`return !!document.querySelector(".cm-content") && !!document.querySelector("article.plumeta-readable")`),
      { what: "the editor and the preview", timeoutMs: 20000 },
    );
  });
  after(() => app?.stop());

  it("keeps the preview of a 200 KB document equal to a full render after a burst of keystrokes", async () => {
    const doc = makeDocument(200 * 1024);
    await paste(app.session, doc);
    const first = await settledPreview(
      app.session,
      "Sección 100",
      "the pasted document, highlighted and drawn",
      120000,
      doc.match(/^## /gm).length,
    );
    assert.ok(first.code > 50 && first.diagrams >= 3, `expected code blocks and diagrams, got ${first.code} and ${first.diagrams}`);

    // Put the cursor at the end of a paragraph in the middle of the document.
    await app.session.execute(
      `const line = Array.from(document.querySelectorAll(".cm-content .cm-line")).find((l) => l.textContent.startsWith("Párrafo "));
       const text = line.lastChild.nodeType === Node.TEXT_NODE ? line.lastChild : line;
       const range = document.createRange();
       range.setStart(text, text.nodeType === Node.TEXT_NODE ? text.data.length : line.childNodes.length);
       getSelection().removeAllRanges();
       getSelection().addRange(range);
       document.querySelector(".cm-content").focus();`,
    );
    // A burst that changes the kind of blocks on the way: a paragraph split,
    // a list, a fence opened and closed, a table row, a heading. Where the
    // editor carries the list on after Enter depends on how far it has
    // parsed, so the fence may land in the list and the later one stay open
    // with no language; the comparison below takes whatever text results.
    const burst = [..." fin", "\uE007", "\uE007", ..."- uno", "\uE007", ..."```js", "\uE007", ..."x = 1", "\uE007", ..."```",
      "\uE007", "\uE007", ..."| c | d |", "\uE007", ..."## Marca final"];
    const actions = burst.flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
    await app.session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    await app.session.request("DELETE", "/actions");

    const typed = await settledPreview(app.session, "Marca final", "the preview of the typed text", 60000);
    const text = await editorText(app.session);
    assert.ok(text.includes("Marca final") && text.length > doc.length, "the keystrokes reached the editor");

    // A full render of the same text: an unrelated text first, then this one.
    await paste(app.session, "vacío");
    await waitFor(() => app.session.execute(SETTLED_PREVIEW, ["vacío"]), { what: "the emptied preview" });
    await paste(app.session, text);
    const fresh = await settledPreview(app.session, "Marca final", "the full render of the same text", 120000);
    assert.equal(typed.blocks, fresh.blocks);
    assert.equal(typed.html, fresh.html);
  });

  // Runs of blocks far out of sight show their boxes as plain boxes: only
  // runs whose boxes all fit, and never one on screen.
  it("lays out far runs of the long document as plain boxes, with nothing on screen changed", async () => {
    const FAR_STATE = `
      const [where] = arguments;
      const pane = document.querySelector(".preview-pane__scroll");
      if (where === "top") pane.scrollTop = 0;
      if (where === "bottom") pane.scrollTop = pane.scrollHeight;
      const view = pane.getBoundingClientRect();
      const runs = Array.from(document.querySelectorAll("article.plumeta-readable > .plumeta-blocks"));
      const boxes = (run) => Array.from(run.querySelectorAll(".plumeta-table, .plumeta-pre, .plumeta-diagram, .plumeta-diagram__source"));
      const far = runs.map((run) => run.classList.contains("plumeta-blocks--far"));
      const shown = runs.map((run) => { const r = run.getBoundingClientRect(); return r.bottom > view.top && r.top < view.bottom; });
      const overflowing = runs.map((run) => boxes(run).some((b) => b.scrollWidth > b.clientWidth));
      // Every box's size as it is, then with no run far.
      const sizes = () => runs.flatMap((run) => boxes(run).map((b) => b.offsetWidth + "x" + b.offsetHeight));
      const before = sizes();
      for (const run of runs) run.classList.remove("plumeta-blocks--far");
      const plain = sizes();
      runs.forEach((run, i) => run.classList.toggle("plumeta-blocks--far", far[i]));
      return { far, shown, overflowing, same: before.join() === plain.join() };`;
    for (const where of ["top", "bottom"]) {
      await app.session.execute(FAR_STATE, [where]);
      const state = await waitFor(async () => {
        const s = await app.session.execute(FAR_STATE, [""]);
        return s.far.filter(Boolean).length > s.far.length / 2 && !s.far.some((far, i) => far && s.shown[i]) ? s : null;
      }, { what: `far runs with the preview scrolled to the ${where}`, timeoutMs: 20000, intervalMs: 250 });
      assert.ok(state.overflowing.some(Boolean), "some run holds a box that overflows");
      state.far.forEach((far, i) => assert.ok(!(far && state.overflowing[i]), `run ${i} overflows yet is far`));
      assert.ok(state.same, "a far run's boxes keep their sizes");
      // Far runs lie beyond the shown ones, on the side away from the scrolled end.
      const beyond = where === "top" ? state.far.slice(state.shown.lastIndexOf(true) + 1) : state.far.slice(0, state.shown.indexOf(true));
      assert.ok(beyond.some(Boolean), "far runs beyond the shown ones");
    }
  });
});
