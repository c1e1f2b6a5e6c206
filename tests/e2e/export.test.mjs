// Export, print and Word export in the real program: scripted save dialogs,
// the recording opener of the test build, and the real pandoc as converter.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { pasteIntoEditor } from "./lib/ui.mjs";
import { Session, startDriver, waitFor } from "./lib/webdriver.mjs";

const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

const MARKDOWN = [
  "# Informe trimestral",
  "",
  "Texto con *énfasis* y un [enlace](https://example.com).",
  "",
  "- [x] hecho",
  "- [ ] pendiente",
  "",
  "```js",
  "const total = 1 + 2;",
  "```",
  "",
  "```mermaid",
  "graph TD",
  "  A-->B",
  "```",
  "",
].join("\n");

describe("export, print and Office export in the program", () => {
  let app;
  let dir;
  let savedTmp;

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-export-e2e-"));
    mkdirSync(path.join(dir, "tmp"));
    mkdirSync(path.join(dir, "out"));
    savedTmp = process.env.TMPDIR;
    // The driver, and so the program, inherits this environment.
    process.env.TMPDIR = path.join(dir, "tmp");
    app = await startPlumeta();
    await app.session.click(await waitFor(() => app.session.find(".tab-row__new").catch(() => null), { what: "the new-document button" }));
    await waitFor(() => app.session.execute(`return !!document.querySelector(".cm-content")`), { what: "the editor", timeoutMs: 20000 });
    await pasteIntoEditor(app.session, MARKDOWN);
    await waitFor(
      () => app.session.execute(`return [...document.querySelectorAll(".cm-content .cm-line")].map((l) => l.textContent).join("\\n") === arguments[0];`, [MARKDOWN]),
      { what: "the pasted text" },
    );
  });
  after(async () => {
    await app?.stop();
    if (savedTmp === undefined) delete process.env.TMPDIR;
    else process.env.TMPDIR = savedTmp;
    rmSync(dir, { recursive: true, force: true });
  });

  const status = () => app.session.execute(`return document.querySelector('[role="status"]').textContent;`);

  async function choose(entry) {
    await app.session.click(await app.session.find(".export-menu__trigger"));
    const item = await waitFor(() => app.session.find(`[data-entry="${entry}"]`).catch(() => null), { what: `the ${entry} entry` });
    await app.session.click(item);
  }

  async function statusBecomes(prefix, timeoutMs = 30000) {
    return waitFor(async () => {
      const text = await status();
      return text.startsWith(prefix) ? text : null;
    }, { what: `a status starting with ${prefix}`, timeoutMs });
  }

  it("exports HTML: a standalone document without scripts, outside resources or pending notes", async () => {
    const target = path.join(dir, "out", "informe.html");
    await app.invoke("test:dialog_log", { clear: true });
    await app.invoke("test:dialog_script", { answers: [target] });
    await choose("html");
    assert.equal(await statusBecomes("Exportado"), `Exportado: ${target}`);
    const log = (await app.invoke("test:dialog_log", { clear: true })).value;
    assert.deepEqual(
      log.map(({ kind, defaultPath, filters }) => ({ kind, defaultPath, filters })),
      [{ kind: "save", defaultPath: "sin-titulo.html", filters: [{ name: "HTML", extensions: ["html"] }] }],
    );

    const html = readFileSync(target, "utf8");
    assert.ok(html.startsWith('<!doctype html>\n<html lang="es">\n'));
    assert.match(html, /<title>Sin título\.md<\/title>/);
    assert.match(html, /<pre class="plumeta-pre shiki catppuccin-(mocha|latte)"/, "highlighted code");
    // Only references inside the drawn diagram (its arrowheads): nothing outside the file.
    assert.doesNotMatch(html, /<script|<link|@import|url\((?!#)|src="(?!data:)|javascript:/i);
    assert.ok(!html.includes("Generando diagrama"));
    assert.match(html, /<figure class="plumeta-diagram" data-plumeta-diagram=""><div class="plumeta-diagram__panel" data-plumeta-diagram-panel=""><svg /);
    assert.ok(!html.includes("data-plumeta-diagram-source"), "a drawn diagram leaves its source out");

    // It opens in a plain web view, without the application.
    const driver = await startDriver();
    try {
      const browser = await Session.create(driver.url, { binary: MINIBROWSER, args: ["--automation"] });
      await browser.navigate(`file://${target}`);
      const shown = await waitFor(() =>
        browser.execute(
          `const a = document.querySelector("article.plumeta-readable");
           return a && { title: document.title, h1: a.querySelector("h1").textContent,
             diagram: a.querySelectorAll("figure.plumeta-diagram svg").length,
             width: getComputedStyle(a).maxWidth, scripts: document.scripts.length };`,
        ),
      );
      assert.deepEqual(shown, { title: "Sin título.md", h1: "Informe trimestral", diagram: 1, width: "770px", scripts: 0 });
      if (process.env.EXPORT_SHOTS) {
        const { writeFileSync } = await import("node:fs");
        writeFileSync(path.join(process.env.EXPORT_SHOTS, "exported.png"), await browser.screenshot());
      }
      await browser.close();
    } finally {
      await driver.stop();
    }
  });

  it("prints through the opener: the written temporary file's path", async () => {
    await app.openerLog();
    await choose("print");
    const printed = path.join(dir, "tmp", "sin-titulo.html");
    assert.equal(
      await statusBecomes("Impresión"),
      `Impresión: el documento se abrió con el programa predeterminado (${printed}). Elige Imprimir o Guardar como PDF ahí.`,
    );
    assert.deepEqual(await app.openerLog(), [{ op: "open_path", target: printed }]);
    assert.equal(readFileSync(printed, "utf8"), readFileSync(path.join(dir, "out", "informe.html"), "utf8"));
  });

  it("exports to Word through the real converter, and a cancelled dialog writes nothing", async () => {
    const target = path.join(dir, "out", "informe.docx");
    await app.invoke("test:dialog_script", { answers: [null] });
    await choose("docx");
    assert.equal(await statusBecomes("Exportación"), "Exportación cancelada");

    await app.invoke("test:dialog_script", { answers: [target] });
    await choose("docx");
    assert.equal(await statusBecomes("Exportado", 120000), `Exportado: ${target}`);
    const back = execFileSync("pandoc", ["-f", "docx", "-t", "plain", target], { encoding: "utf8" });
    for (const piece of ["Informe trimestral", "énfasis", "☒ hecho", "☐ pendiente", "const total = 1 + 2;", "graph TD"]) {
      assert.ok(back.includes(piece), `${piece} in:\n${back}`);
    }
    assert.deepEqual(readdirSync(path.join(dir, "tmp")).filter((n) => n.startsWith("plumeta-")), []);
    assert.ok(existsSync(target));
  });
});
