import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { startPlumeta, UI_URL } from "./lib/plumeta.mjs";
import { pasteIntoEditor } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

// A document with a highlighted code block, a valid and an invalid diagram.
// Highlighted tokens and a drawn SVG prove that the engine's WebAssembly, the
// grammar, the theme and the diagram chunks were served by the program itself
// (the machine has no other source for them).
const DOC = [
  "# Vista previa",
  "",
  "Texto con **negrita** y `código`.",
  "",
  "```ts",
  "export function total(items: number[]): number {",
  "  return items.reduce((a, b) => a + b, 0);",
  "}",
  "```",
  "",
  "```mermaid",
  "graph LR",
  "  A[Editar] --> B[Guardar]",
  "```",
  "",
  "```mermaid",
  "esto no es un diagrama",
  "```",
  "",
].join("\n");

const PREVIEW_STATE = `
  const article = document.querySelector("article.plumeta-readable");
  if (!article) return null;
  const figures = Array.from(article.querySelectorAll("[data-plumeta-diagram]"));
  const pre = article.querySelector("figure.plumeta-code pre.plumeta-pre.shiki");
  const colours = pre ? new Set(Array.from(pre.querySelectorAll("span[style]"), (s) => s.style.color)) : new Set();
  return {
    states: figures.map((f) => f.getAttribute("data-plumeta-diagram-state")),
    themes: figures.map((f) => f.getAttribute("data-plumeta-diagram-theme")),
    drawn: figures[0] ? figures[0].querySelector("[data-plumeta-diagram-panel] > svg") !== null : false,
    captions: figures.map((f) => f.querySelector("figcaption").textContent),
    failedSource: figures[1] && !figures[1].querySelector("pre").hidden ? figures[1].querySelector("pre").textContent : null,
    label: article.querySelector("figure.plumeta-code .plumeta-lang")?.textContent ?? null,
    preClass: pre ? pre.className : null,
    preBackground: pre ? pre.style.backgroundColor : null,
    colours: colours.size,
  };`;

const THEMES = [
  { mode: "light", shiki: "catppuccin-latte" },
  { mode: "dark", shiki: "catppuccin-mocha" },
];

describe("live preview in the program", () => {
  let app;
  before(async () => {
    app = await startPlumeta();
  });
  after(() => app?.stop());

  for (const { mode, shiki } of THEMES) {
    it(`${mode} theme: draws the valid diagram, shows the invalid one's source, and colours the code`, async () => {
      // The page reads its preferences at start-up: store the mode and reload.
      await app.session.execute(
        `localStorage.setItem("plumeta-settings", JSON.stringify({ themeMode: arguments[0] }));`,
        [mode],
      );
      await app.session.navigate(UI_URL);
      // The window starts without a document: open one with the tab row's "+".
      await app.session.click(await waitFor(() => app.session.find(".tab-row__new").catch(() => null), { what: "the new-document button" }));
      await waitFor(
        () => app.session.execute(`return !!document.querySelector(".cm-content") && !!document.querySelector("article.plumeta-readable")`),
        { what: "the editor and the preview", timeoutMs: 20000 },
      );
      await pasteIntoEditor(app.session, DOC, { replaceAll: true });
      const state = await waitFor(
        async () => {
          const s = await app.session.execute(PREVIEW_STATE);
          return s && s.preClass && s.states.length === 2 && s.states.every((x) => x === "ready" || x === "error") ? s : null;
        },
        { what: "highlighted code and finished diagrams", timeoutMs: 60000, intervalMs: 250 },
      );
      assert.deepEqual(state.states, ["ready", "error"]);
      assert.deepEqual(state.themes, [mode, mode]);
      assert.equal(state.drawn, true);
      assert.deepEqual(state.captions, ["Mermaid", "Mermaid · no se pudo renderizar"]);
      assert.equal(state.failedSource, "esto no es un diagrama\n");
      assert.equal(state.label, "TS");
      assert.equal(state.preClass, `plumeta-pre shiki ${shiki}`);
      assert.equal(state.preBackground, "");
      assert.ok(state.colours >= 3, `expected coloured tokens, got ${state.colours} colours`);

      const shots = process.env.PLUMETA_SHOTS;
      if (shots) writeFileSync(path.join(shots, `preview-program-${mode}.png`), await app.session.screenshot());
    });
  }
});
