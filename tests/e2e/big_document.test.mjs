// A 1 MB document opened in the mode "split": the first screen of the preview
// is drawn in full while the rest is still to come, the window answers keys
// meanwhile, and the exported HTML does not depend on how far the preview got.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { pressChords } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const LANGS = [
  ["ts", "export function total(items: number[]): number {\n  return items.reduce((a, b) => a + b, 0);\n}"],
  ["python", "def total(items):\n    return sum(x for x in items if x > 0)"],
  ["json", '{\n  "name": "plumeta",\n  "ok": true\n}'],
  ["bash", 'for f in *.md; do\n  wc -c "$f"\ndone'],
];

/** About `size` bytes of prose, lists, tables, code blocks (one per section) and a few diagrams. */
function bigDocument(size) {
  const parts = ["# Documento grande", ""];
  let length = 0;
  for (let n = 1; length < size; n++) {
    const [lang, code] = LANGS[n % LANGS.length];
    const section = [
      `## Sección ${n}`,
      "",
      `Plumeta muestra el párrafo ${n} con **negritas**, *cursivas*, \`código\` y [un enlace](https://example.com). `.repeat(6),
      "",
      `- elemento ${n}.1`,
      `- [ ] tarea ${n}`,
      "",
      "| Columna | Valor |",
      "|:--|--:|",
      `| a${n} | ${n * 3} |`,
      "",
      "```" + lang,
      code,
      "```",
      "",
      ...(n % 150 === 3 ? ["```mermaid", `graph TD`, `  A${n}-->B${n}`, "```", ""] : []),
    ].join("\n");
    parts.push(section);
    length += section.length;
  }
  return parts.join("\n");
}

// The first screen: the editor holds the text, the preview fills its pane,
// and every code block and diagram in sight is finished.
const FIRST_SCREEN = `
  const content = document.querySelector(".cm-content");
  if (!content || !content.textContent.includes("Sección")) return false;
  const pane = document.querySelector(".preview-pane");
  const article = pane && pane.querySelector("article");
  if (!article || article.childElementCount === 0) return false;
  const box = pane.getBoundingClientRect();
  if (article.getBoundingClientRect().bottom < box.bottom) return false;
  const inSight = (el) => { const r = el.getBoundingClientRect(); return r.bottom > box.top && r.top < box.bottom; };
  for (const figure of article.querySelectorAll("[data-plumeta-diagram]")) {
    if (inSight(figure) && !["ready", "error"].includes(figure.dataset.plumetaDiagramState)) return false;
  }
  let code = 0;
  for (const pre of article.querySelectorAll("pre.plumeta-pre")) {
    if (pre.closest("[data-plumeta-diagram]") || !inSight(pre)) continue;
    if (!pre.classList.contains("shiki")) return false;
    code++;
  }
  return code > 0;`;

describe("a 1 MB document in split", () => {
  let app;
  let dir;
  let file;
  let text;

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-big-e2e-"));
    mkdirSync(path.join(dir, "out"));
    file = path.join(dir, "grande.md");
    text = bigDocument(1024 * 1024);
    writeFileSync(file, text);
    app = await startPlumeta({ args: [file] });
  });
  after(async () => {
    await app?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  const run = (script, args = []) => app.session.execute(script, args);

  it("draws the first screen in full and answers keys while the rest renders", async () => {
    await run(`
      window.__keys = [];
      window.addEventListener("keydown", (event) => {
        const handled = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__keys.push({ handled: handled - event.timeStamp, frame: performance.now() - event.timeStamp }), 0));
      }, true);`);
    await waitFor(() => run(FIRST_SCREEN), { what: "the first screen of the preview", timeoutMs: 120_000, intervalMs: 50 });
    // The rest is still to come: far code blocks are plain.
    const far = await run(`
      const pres = [...document.querySelectorAll(".preview-pane article pre.plumeta-pre")];
      return { shown: pres.length, plain: pres.filter((pre) => !pre.classList.contains("shiki")).length };`);
    const fences = text.split("\n```").length >> 1;
    assert.ok(far.shown < fences || far.plain > 0, `everything was done before the first screen (${JSON.stringify(far)})`);

    await run(`document.querySelector(".cm-content").focus();`);
    for (let i = 0; i < 5; i++) {
      await app.session.request("POST", "/actions", {
        actions: [{ type: "key", id: "kb", actions: [{ type: "keyDown", value: "x" }, { type: "keyUp", value: "x" }] }],
      });
      await waitFor(() => run(`return window.__keys.length > arguments[0];`, [i]), { what: "the frame after a key", timeoutMs: 30_000, intervalMs: 20 });
    }
    const keys = await run(`return window.__keys;`);
    const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
    const handled = median(keys.map((k) => k.handled));
    console.log(`key press handled after ${handled.toFixed(0)} ms, painted after ${median(keys.map((k) => k.frame)).toFixed(0)} ms (medians of 5)`);
    assert.ok(handled < 100, `a key press waited ${handled.toFixed(0)} ms for the page`);
    // The keys went into the text.
    await waitFor(() => run(`return document.querySelector(".cm-content").textContent.includes("xxxxx");`), { what: "the typed keys" });
  });

  it("brings the preview to a far heading clicked in the outline, made and at the top", async () => {
    const last = text.match(/^## (.*)$/gm).length;
    const far = `Sección ${last - 40}`;
    await pressChords(app.session, ["\uE009", "\uE008", "t"]);
    await waitFor(
      () => run(`const row = Array.from(document.querySelectorAll(".outline [role=treeitem]")).find((r) => r.textContent === "H2" + arguments[0]);
        if (row) row.click();
        return !!row;`, [far]),
      { what: "the far heading's row", timeoutMs: 30_000 },
    );
    // The heading itself, not a placeholder, at the top of the preview; it stays there.
    const HEADING_AT = `
      const pane = document.querySelector(".preview-pane__scroll");
      const heading = Array.from(pane.querySelectorAll("h2")).find((h) => h.textContent === arguments[0]);
      return heading ? Math.round(heading.getBoundingClientRect().top - pane.getBoundingClientRect().top) : null;`;
    await waitFor(async () => {
      const at = await run(HEADING_AT, [far]);
      return at !== null && Math.abs(at) < 40;
    }, { what: `${far} at the top of the preview`, timeoutMs: 30_000, intervalMs: 100 });
    // Once the blocks a screen around it are made, it is still there.
    await waitFor(
      () => run(`const pane = document.querySelector(".preview-pane__scroll");
        const box = pane.getBoundingClientRect();
        return ![...pane.querySelectorAll(".plumeta-pending")].some((el) => {
          const r = el.getBoundingClientRect();
          return r.bottom > box.top - box.height && r.top < box.bottom + box.height;
        });`),
      { what: "the blocks around the heading made", timeoutMs: 30_000, intervalMs: 100 },
    );
    const at = await run(HEADING_AT, [far]);
    assert.ok(at !== null && Math.abs(at) < 40, `the heading moved to ${at}px from the preview's top`);
  });

  it("exports the whole document whatever the preview has made", async () => {
    const exportTo = async (name) => {
      const target = path.join(dir, "out", name);
      await app.invoke("test:dialog_script", { answers: [target] });
      await app.session.click(await app.session.find(".export-menu__trigger"));
      await app.session.click(await waitFor(() => app.session.find(`[data-entry="html"]`).catch(() => null), { what: "the html entry" }));
      await waitFor(
        () => run(`return document.querySelector('[role="status"]').textContent === arguments[0];`, [`Exportado: ${target}`]),
        { what: `the export to ${name}`, timeoutMs: 300_000, intervalMs: 250 },
      );
      return readFileSync(target, "utf8");
    };
    const early = await exportTo("pronto.html");
    // Every section and every code block, highlighted, is in it.
    const sections = text.match(/^## /gm).length;
    assert.equal(early.match(/<h2[ >]/g)?.length, sections);
    assert.equal(early.match(/<pre class="plumeta-pre shiki /g)?.length, text.match(/^```(ts|python|json|bash)$/gm).length);

    // Far blocks wait as placeholders until the preview comes near them.
    const shown = () => run(`return {
      headings: document.querySelectorAll(".preview-pane article h2").length,
      pending: document.querySelectorAll(".preview-pane article .plumeta-pending").length };`);
    const before = await shown();
    assert.ok(before.headings < sections && before.pending > 0, `far blocks were made (${JSON.stringify(before)})`);

    // Scrolled to the end, the preview makes what comes into sight, and the
    // export is the same file.
    await run(`
      const pane = document.querySelector(".preview-pane");
      pane.dispatchEvent(new WheelEvent("wheel", { bubbles: true }));
      pane.scrollTop = pane.scrollHeight;`);
    await waitFor(
      () => run(`
        const pane = document.querySelector(".preview-pane");
        const box = pane.getBoundingClientRect();
        const pending = [...pane.querySelectorAll(".plumeta-pending")].filter((el) => {
          const r = el.getBoundingClientRect();
          return r.bottom > box.top && r.top < box.bottom;
        });
        const blocks = pane.querySelectorAll("article > .plumeta-blocks > *");
        return pending.length === 0 && !blocks[blocks.length - 1].classList.contains("plumeta-pending");`),
      { what: "the end of the preview", timeoutMs: 60_000, intervalMs: 250 },
    );
    assert.equal(await exportTo("completo.html"), early);
  });
});
