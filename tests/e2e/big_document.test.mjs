// A 1 MB document opened in the mode "split": the first screen of the preview
// is drawn in full while the rest is still to come, the window answers keys
// meanwhile, and the exported HTML does not depend on how far the preview got.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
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

  it("exports the same HTML while the preview renders as once it is complete", async () => {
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

    // Then with the preview complete: the same file.
    await waitFor(
      () => run(`return document.querySelectorAll(".preview-pane article h2").length === arguments[0];`, [sections]),
      { what: "the whole preview", timeoutMs: 300_000, intervalMs: 500 },
    );
    assert.equal(await exportTo("completo.html"), early);
  });
});
