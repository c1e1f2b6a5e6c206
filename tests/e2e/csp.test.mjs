import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startPlumeta } from "./lib/plumeta.mjs";
import { pasteIntoEditor } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

// The page's content security policy, in the real web view: markup that
// reaches the page cannot run script, while everything a document legitimately
// shows (highlighted code compiled through WebAssembly, diagrams with their
// own style sheets, aligned table cells, images from anywhere) still works.

// 1 × 1 transparent PNG.
const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";

const DOC = [
  "# Política",
  "",
  "| izquierda | derecha |",
  "|:--|--:|",
  "| a | b |",
  "",
  `![punto](${PNG})`,
  "",
  "![lejos](https://example.invalid/imagen.png)",
  "",
  "```js",
  "const total = [1, 2].reduce((a, b) => a + b, 0);",
  "```",
  "",
  "```mermaid",
  "graph LR",
  "  A[Escribir] --> B[Ver]",
  "```",
  "",
].join("\n");

// Collects every violation the page reports from now on.
const WATCH_VIOLATIONS = `
  window.__violations = [];
  const note = (directive, blocked) => window.__violations.push(directive + " " + blocked);
  document.addEventListener("securitypolicyviolation", (e) => note(e.effectiveDirective, e.blockedURI));
  return true;`;

describe("content security policy", () => {
  let app;
  before(async () => {
    app = await startPlumeta();
    await waitFor(() => app.session.execute("return document.getElementById('root').childElementCount > 0"), {
      what: "the UI to render",
    });
    await app.session.execute(WATCH_VIOLATIONS);
  });
  after(() => app?.stop());

  it("the entry document declares the policy", async () => {
    const policy = await app.session.execute(
      `return document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? null`,
    );
    assert.ok(policy, "no policy in the entry document");
    assert.match(policy, /script-src 'self' 'wasm-unsafe-eval'(;|$)/);
    assert.doesNotMatch(policy, /'unsafe-eval'|script-src[^;]*'unsafe-inline'/);
  });

  it("an inline script or an event-handler attribute put into the page does not run", async () => {
    const result = await app.session.executeAsync(
      `const [png, done] = arguments;
       const marks = document.documentElement.dataset;
       delete marks.inlineRan; delete marks.handlerRan; delete marks.hrefRan;
       const before = window.__violations.length;
       const script = document.createElement("script");
       script.textContent = "document.documentElement.dataset.inlineRan = 'yes';";
       document.body.appendChild(script);
       const holder = document.createElement("div");
       holder.innerHTML =
         '<img src="' + png + '" onload="document.documentElement.dataset.handlerRan = \\'yes\\'">' +
         '<a href="javascript:document.documentElement.dataset.hrefRan = \\'yes\\'">x</a>';
       document.body.appendChild(holder);
       holder.querySelector("a").click();
       const image = holder.querySelector("img");
       const settle = () => setTimeout(() => {
         const seen = window.__violations.slice(before);
         holder.remove(); script.remove();
         done({ inline: marks.inlineRan ?? null, handler: marks.handlerRan ?? null, href: marks.hrefRan ?? null,
                loaded: image.naturalWidth, seen });
       }, 200);
       if (image.complete) settle(); else image.addEventListener("load", settle);`,
      [PNG],
    );
    assert.deepEqual(
      { inline: result.inline, handler: result.handler, href: result.href },
      { inline: null, handler: null, href: null },
    );
    // The image itself loaded: only its handler was refused.
    assert.equal(result.loaded, 1);
    // Each refusal was the policy's doing.
    assert.ok(result.seen.some((v) => v.startsWith("script-src-elem ")), `violations: ${result.seen}`);
    assert.ok(result.seen.filter((v) => v.startsWith("script-src-attr ")).length >= 1, `violations: ${result.seen}`);
  });

  it("a document with highlighted code, a diagram, an aligned table and images shows without a violation", async () => {
    await app.session.execute("window.__violations.length = 0");
    const hasEditor = await app.session.execute("return !!document.querySelector('.cm-content')");
    if (!hasEditor) {
      await app.session.execute(`document.querySelector('button[title^="Nuevo documento"]').click()`);
    }
    await waitFor(() => app.session.execute("return !!document.querySelector('.cm-content')"), {
      what: "the editor",
      timeoutMs: 20000,
    });
    await pasteIntoEditor(app.session, DOC, { replaceAll: true });
    const state = await waitFor(
      async () => {
        const s = await app.session.execute(`
          const article = document.querySelector("article.plumeta-readable");
          if (!article) return null;
          const figure = article.querySelector("[data-plumeta-diagram]");
          const pre = article.querySelector("pre.shiki");
          const local = article.querySelector('img[alt="punto"]');
          return {
            diagram: figure ? figure.getAttribute("data-plumeta-diagram-state") : null,
            drawn: !!(figure && figure.querySelector("svg style")),
            colours: pre ? new Set(Array.from(pre.querySelectorAll("span[style]"), (x) => getComputedStyle(x).color)).size : 0,
            aligned: getComputedStyle(article.querySelector("td:last-child") ?? article).textAlign,
            image: local ? local.complete && local.naturalWidth : 0,
            remote: article.querySelector('img[alt="lejos"]')?.complete ?? false,
          };`);
        return s && s.diagram === "ready" && s.colours >= 2 && s.image && s.remote ? s : null;
      },
      { what: "highlighted code, a drawn diagram and the image", timeoutMs: 60000, intervalMs: 250 },
    );
    assert.equal(state.drawn, true);
    assert.equal(state.aligned, "right");
    assert.deepEqual(await app.session.execute("return window.__violations"), []);
  });
});
