// Footnotes, math, alerts and front matter in the real program: the preview
// shows them (KaTeX's fonts loaded from the program itself), links to notes
// and headings scroll the preview, hostile input neither runs script nor
// reaches outside, and the exported HTML shows the same in a plain web view.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta, UI_URL } from "./lib/plumeta.mjs";
import { pasteIntoEditor } from "./lib/ui.mjs";
import { Session, startDriver, waitFor } from "./lib/webdriver.mjs";

const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

const DOC = [
  "---",
  "título: Informe",
  "etiquetas: [física, notas]",
  "---",
  "# Energía",
  "",
  "La relación $E = mc^2$ cuesta $5 y $10 explicarla[^fuente]. Ver [el final](#el-final).",
  "",
  "$$",
  "\\int_0^1 x^2\\,dx = \\frac{1}{3}",
  "$$",
  "",
  "> [!WARNING]",
  "> Las unidades importan.",
  "",
  "Mal escrita: $\\frac{1}{$.",
  "",
  ...Array.from({ length: 40 }, (_, i) => `Párrafo de relleno ${i}.\n`),
  "## El final",
  "",
  "[^fuente]: Einstein, 1905.",
  "",
].join("\n");

const HOSTILE = [
  "$\\href{https://x.invalid/}{a}$ $\\url{https://x.invalid/}$ $\\includegraphics{https://x.invalid/a.png}$",
  "",
  "$\\htmlStyle{background:url(https://x.invalid/b)}{x}$ $<img src=https://x.invalid/c onerror=alert(1)>$",
  "",
  "> [!NOTE]<script>document.title='x'</script>",
  "> x",
  "",
  "a[^1]",
  "",
  '[^1]: <img src="https://x.invalid/d">',
  "",
].join("\n");

// Far more formulas than a screen holds: each of these blocks has one.
const MANY = 150;
const MANY_DOC = Array.from({ length: MANY }, (_, i) => `## Fórmula ${i}\n\n$$\n\\sum_{k=1}^{${i + 2}} k^2\n$$\n`).join("\n");

const PREVIEW = `
  const a = document.querySelector("article.plumeta-readable");
  if (!a || !a.querySelector(".katex") || !a.querySelector("section.footnotes")) return null;
  const style = document.querySelector("style[data-plumeta-math]");
  const fonts = [...document.fonts].filter((f) => f.family.includes("KaTeX") && f.status === "loaded").map((f) => f.family);
  return {
    frontMatter: [...a.querySelectorAll(".plumeta-front-matter th")].map((th) => th.textContent),
    alert: a.querySelector(".markdown-alert-warning .markdown-alert-title")?.textContent,
    alertIcon: !!a.querySelector(".markdown-alert-title svg"),
    prices: a.querySelector("p").textContent.includes("cuesta $5 y $10"),
    inline: a.querySelectorAll("p .katex").length,
    display: a.querySelectorAll(".plumeta-math .katex-display").length,
    error: a.querySelector(".plumeta-math-error")?.textContent,
    errorColour: a.querySelector(".plumeta-math-error") && getComputedStyle(a.querySelector(".plumeta-math-error")).color,
    note: a.querySelector("section.footnotes li")?.textContent.trim(),
    ref: a.querySelector("[data-footnote-ref]")?.textContent,
    styled: !!style,
    mathFont: fonts.includes("KaTeX_Main") || fonts.includes('"KaTeX_Main"'),
  };`;

// Whether the element is within the preview's visible box.
const IN_VIEW = `
  const el = document.querySelector(arguments[0]);
  const pane = el.closest("article").parentElement.getBoundingClientRect();
  const box = el.getBoundingClientRect();
  return box.top >= pane.top - 1 && box.top < pane.bottom;`;

describe("footnotes, math, alerts and front matter in the program", () => {
  let app;
  let dir;
  const shots = process.env.PLUMETA_SHOTS;

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-extensions-e2e-"));
    app = await startPlumeta();
    await app.session.execute(`
      window.__violations = [];
      document.addEventListener("securitypolicyviolation", (e) => window.__violations.push(e.effectiveDirective + " " + e.blockedURI));`);
  });
  after(async () => {
    await app?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  async function openWith(text, theme) {
    if (theme) {
      await app.session.execute(`localStorage.setItem("plumeta-settings", JSON.stringify({ themeMode: arguments[0] }));`, [theme]);
      await app.session.navigate(UI_URL);
    }
    await app.session.click(await waitFor(() => app.session.find(".tab-row__new").catch(() => null), { what: "the new-document button" }));
    await waitFor(() => app.session.execute(`return !!document.querySelector(".cm-content") && !!document.querySelector("article.plumeta-readable")`), {
      what: "the editor and the preview",
      timeoutMs: 20000,
    });
    await pasteIntoEditor(app.session, text, { replaceAll: true });
  }

  it("hostile input in the extensions runs no script and requests nothing outside", async () => {
    await openWith(HOSTILE);
    await waitFor(() => app.session.execute(`return document.querySelectorAll("article .katex, article .markdown-alert, article section.footnotes").length >= 3 || null`), {
      what: "the hostile document rendered",
    });
    const seen = await app.session.execute(`
      const a = document.querySelector("article.plumeta-readable");
      return {
        scripts: a.querySelectorAll("script").length,
        loading: a.querySelectorAll("img, iframe, object, embed, link, image, use").length,
        outside: performance.getEntriesByType("resource").map((e) => e.name).filter((n) => !n.startsWith(location.origin) && !n.startsWith("data:")),
        title: document.title,
        violations: window.__violations,
      };`);
    assert.notEqual(seen.title, "x", "a script ran");
    assert.deepEqual({ ...seen, title: undefined }, { scripts: 0, loading: 0, outside: [], title: undefined, violations: [] });
  });

  // A user's click presses the pointer first, which makes the preview lead
  // the scroll sync; a bare click() would leave the editor leading, and its
  // next re-measure could pull the preview back from the link's target.
  const clickInPreview = (selector) => app.session.execute(`const link = document.querySelector(arguments[0]);
    link.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    link.click();`, [selector]);

  for (const theme of ["dark", "light"]) {
    it(`${theme} theme: shows front matter, formulas, the alert and the note, and follows the links`, async () => {
      await openWith(DOC, theme);
      const state = await waitFor(async () => {
        const s = await app.session.execute(PREVIEW);
        return s && s.styled && s.mathFont ? s : null;
      }, { what: "the rendered extensions with KaTeX's fonts", timeoutMs: 30000, intervalMs: 200 });
      assert.deepEqual(
        { ...state, errorColour: undefined },
        {
          frontMatter: ["título", "etiquetas"],
          alert: "Advertencia",
          alertIcon: true,
          prices: true,
          inline: 1,
          display: 1,
          error: "$\\frac{1}{$",
          errorColour: undefined,
          note: "Einstein, 1905. ↩",
          ref: "1",
          styled: true,
          mathFont: true,
        },
      );
      assert.equal(state.errorColour, theme === "dark" ? "rgb(229, 72, 77)" : "rgb(168, 59, 59)");
      if (shots) writeFileSync(path.join(shots, `extensions-preview-${theme}.png`), await app.session.screenshot());

      await clickInPreview("article [data-footnote-ref]");
      await waitFor(() => app.session.execute(IN_VIEW, ["#fn-1"]), { what: "the note scrolled into view" });
      await clickInPreview("article [data-footnote-backref]");
      await waitFor(() => app.session.execute(IN_VIEW, ["#fnref-1"]), { what: "the reference scrolled into view" });
      await clickInPreview('article a[href="#el-final"]');
      await waitFor(() => app.session.execute(`return [...document.querySelectorAll("article h2")].some((h) => {
        const pane = h.closest("article").parentElement.getBoundingClientRect(), box = h.getBoundingClientRect();
        return h.textContent === "El final" && box.top >= pane.top - 1 && box.top < pane.bottom; });`), { what: "the heading scrolled into view" });
      // The page itself did not navigate.
      assert.equal(await app.session.execute("return location.hash"), "");
    });
  }

  it("exports HTML that shows the same in a plain web view, fonts embedded", async () => {
    const target = path.join(dir, "informe.html");
    await app.invoke("test:dialog_script", { answers: [target] });
    await app.session.click(await app.session.find(".export-menu__trigger"));
    await app.session.click(await waitFor(() => app.session.find(`[data-entry="html"]`).catch(() => null), { what: "the html entry" }));
    await waitFor(() => app.session.execute(`return document.querySelector('[role="status"]').textContent.startsWith("Exportado") || null`), {
      what: "the export",
      timeoutMs: 30000,
    });
    const html = readFileSync(target, "utf8");
    assert.doesNotMatch(html, /<script|<link|@import|src="(?!data:)/i);
    assert.ok([...html.matchAll(/url\(([^)]*)\)/g)].every((m) => m[1].startsWith("data:font/woff2;base64,")));

    const driver = await startDriver();
    try {
      const browser = await Session.create(driver.url, { binary: MINIBROWSER, args: ["--automation"] });
      await browser.navigate(`file://${target}`);
      const shown = await waitFor(async () => {
        const s = await browser.execute(`
          const a = document.querySelector("article.plumeta-readable");
          // Every embedded face, loaded: until then KaTeX's glyphs stay invisible.
          const faces = [...document.fonts].filter((f) => f.family.includes("KaTeX"));
          const fonts = document.fonts.status === "loaded" && faces.every((f) => f.status === "loaded")
            ? faces.map((f) => f.family.replace(/"/g, "")) : [];
          return a && {
            alert: a.querySelector(".markdown-alert-title")?.textContent,
            math: a.querySelectorAll(".katex").length,
            note: a.querySelector("section.footnotes li")?.textContent.trim(),
            anchor: a.querySelector("h2")?.id,
            fonts: fonts.includes("KaTeX_Main") && fonts.includes("KaTeX_Math"),
            outside: performance.getEntriesByType("resource").map((e) => e.name).filter((n) => !n.startsWith("data:")),
          };`);
        return s && s.fonts ? s : null;
      }, { what: "the exported document with KaTeX's fonts", timeoutMs: 20000 });
      assert.deepEqual(shown, { alert: "Advertencia", math: 2, note: "Einstein, 1905. ↩", anchor: "el-final", fonts: true, outside: [] });
      if (shots) {
        // The faces swap in with the next paints.
        await browser.executeAsync("requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(arguments[0], 100)))");
        writeFileSync(path.join(shots, "extensions-exported.png"), await browser.screenshot());
        writeFileSync(path.join(shots, "extensions-exported.html"), html);
      }
      await browser.close();
    } finally {
      await driver.stop();
    }
  });

  it("exports Word with the formulas as equations, through pandoc", async () => {
    const target = path.join(dir, "informe.docx");
    await app.invoke("test:dialog_script", { answers: [target] });
    await app.session.click(await app.session.find(".export-menu__trigger"));
    await app.session.click(await waitFor(() => app.session.find(`[data-entry="docx"]`).catch(() => null), { what: "the docx entry" }));
    await waitFor(
      () => app.session.execute(`return document.querySelector('[role="status"]').textContent.startsWith(arguments[0]) || null`, [`Exportado: ${target}`]),
      { what: "the Word export", timeoutMs: 120000 },
    );
    const xml = execFileSync("unzip", ["-p", target, "word/document.xml"], { encoding: "utf8" });
    // The inline formula and the display one, as Office equations.
    assert.equal((xml.match(/<m:oMath>/g) ?? []).length, 2);
    assert.equal((xml.match(/<m:oMathPara>/g) ?? []).length, 1);
  });

  it("typesets the formulas in sight at once and far ones only when scrolled near", async () => {
    await openWith(MANY_DOC);
    const COUNTS = `
      const a = document.querySelector("article.plumeta-readable");
      const pane = a.parentElement.getBoundingClientRect();
      const blocks = [...a.querySelectorAll(".plumeta-math")];
      const inSight = (el) => { const box = el.getBoundingClientRect(); return box.bottom > pane.top && box.top < pane.bottom; };
      return {
        blocks: blocks.length,
        typeset: blocks.filter((b) => b.querySelector(".katex-display")).length,
        pendingInSight: blocks.filter((b) => b.querySelector(".plumeta-math-pending") && inSight(b)).length,
        lastTypeset: !!blocks.at(-1)?.querySelector(".katex-display"),
      };`;
    const first = await waitFor(async () => {
      const c = await app.session.execute(COUNTS);
      return c.blocks === MANY && c.typeset > 0 ? c : null;
    }, { what: "the formulas in sight typeset", timeoutMs: 30000 });
    assert.equal(first.pendingInSight, 0, "a formula in sight is not typeset");
    assert.ok(first.typeset < MANY / 2, `${first.typeset} of ${MANY} typeset before any scrolling`);
    assert.equal(first.lastTypeset, false);

    await app.session.execute(`const pane = document.querySelector("article.plumeta-readable").parentElement; pane.scrollTop = pane.scrollHeight;`);
    const scrolled = await waitFor(async () => {
      const c = await app.session.execute(COUNTS);
      return c.lastTypeset && c.pendingInSight === 0 ? c : null;
    }, { what: "the formulas at the end typeset after scrolling", timeoutMs: 30000 });
    assert.ok(scrolled.typeset < MANY, "formulas between the two places stay pending");
  });
});
