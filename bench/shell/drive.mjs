// Drives the real program: one document per size, typed into in the modes
// "split" and "editor" by turns; prints the medians and their ratio, and the
// ratio of the means without the slowest and fastest tenth: the page paints
// on a 60 Hz clock, so a median moves in steps of a frame.
//
// The documents are the render benchmarks' mixed Markdown (prose, lists,
// tables, code blocks, diagrams), plus a dense one with a code block and a
// table every few lines. Every round types at the end of the same paragraph in
// the middle of the document, with that paragraph in sight in the preview.

import { startPlumeta } from "../../tests/e2e/lib/plumeta.mjs";
import { waitFor } from "../../tests/e2e/lib/webdriver.mjs";
import { installKeyProbe, keyFrames, median, trimmedMean } from "../lib/keyFrames.mjs";

const { generateDocument } = await import(process.env.GENERATE_MODULE);
const PRESSES = Number(process.env.PRESSES ?? 15);
const ROUNDS = 3;

const mixed = (size) => generateDocument(size, Math.max(2, Math.round(size / 150_000)));

/** Markdown of about `size` bytes with a heading, a paragraph, a list, a code block and a table every 340 bytes. */
function dense(size) {
  const block = [
    "## Sección",
    "",
    "Plumeta muestra un párrafo con *énfasis*, **negrita**, `código` y un [enlace](https://example.com). ".repeat(3),
    "",
    "- uno",
    "- [ ] tarea",
    "",
    "```js",
    "const x = 1;",
    "```",
    "",
    "| a | b |",
    "|---|---|",
    "| 1 | 2 |",
    "",
  ].join("\n");
  return block.repeat(Math.ceil(size / block.length)).slice(0, size);
}

const DOCUMENTS = [
  ["20 KB", () => mixed(20 * 1024)],
  ["200 KB", () => mixed(200 * 1024)],
  ["1 MB", () => mixed(1024 * 1024)],
  ["1 MB dense", () => dense(1024 * 1024)],
];

const app = await startPlumeta();
const s = app.session;
const run = (script, args = []) => s.execute(script, args);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function setMode(mode) {
  await s.click(await s.find(`section.editor-group [data-mode="${mode}"]`));
  await waitFor(() => run(`return !!document.querySelector(".cm-content") && document.querySelector(".document-view").dataset.mode === arguments[0];`, [mode]), {
    what: `mode ${mode}`,
    timeoutMs: 60000,
  });
  if (mode === "split") {
    await waitFor(() => run(`return !!document.querySelector(".preview-pane article");`), { what: "the preview", timeoutMs: 60000 });
  }
  await sleep(1500);
}

// The cursor at the end of a paragraph in the middle of the document (the
// editor's view hangs off its content element), that paragraph in sight in
// both panes.
const PLACE = `
  const view = document.querySelector(".cm-content").cmTile.root.view;
  const doc = view.state.doc;
  let line = doc.lineAt(doc.length >> 1);
  while (line.number < doc.lines && !line.text.startsWith("Plumeta muestra")) line = doc.line(line.number + 1);
  view.dispatch({ selection: { anchor: line.to }, scrollIntoView: true });
  view.focus();
  // A mixed document's paragraph ends in its own number, as in "(176)"; the
  // dense one's are all alike, so any of them at the same height will do.
  const tail = line.text.slice(line.text.lastIndexOf("("));
  const paragraphs = [...document.querySelectorAll(".preview-pane article p")];
  const shown = paragraphs.find((p) => p.textContent.endsWith(tail)) ?? paragraphs[Math.floor((paragraphs.length * line.from) / doc.length)];
  shown?.scrollIntoView({ block: "center" });
  return line.text.startsWith("Plumeta muestra");`;

async function measure() {
  if (!(await run(PLACE))) throw new Error("no paragraph to type in");
  await sleep(300);
  return keyFrames(s, PRESSES);
}

try {
  await waitFor(() => s.find(".tab-row__new").catch(() => null), { what: "the shell" });
  await installKeyProbe(s);
  console.log("Key press to painted frame, ms: medians, their ratio, and the ratio of trimmed means");
  console.log(`${"document".padStart(11)}${"split".padStart(9)}${"editor".padStart(9)}${"ratio".padStart(8)}${"means".padStart(8)}`);
  // SHELL_DOCUMENTS="1 MB,1 MB dense" measures only those.
  const wanted = process.env.SHELL_DOCUMENTS?.split(",");
  for (const [label, make] of DOCUMENTS.filter(([label]) => !wanted || wanted.includes(label))) {
    await s.click(await s.find(".tab-row__new"));
    await waitFor(() => run(`return !!document.querySelector(".cm-content");`), { what: "the editor", timeoutMs: 60000 });
    await run(
      `const content = document.querySelector(".cm-content");
       content.focus();
       document.execCommand("selectAll");
       const data = new DataTransfer();
       data.setData("text/plain", arguments[0]);
       content.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));`,
      [make()],
    );
    await waitFor(() => run(`return document.querySelector(".status-bar__stats").textContent !== "0 palabras · 1 líneas";`), { what: "the pasted text" });
    const got = { split: [], editor: [] };
    for (let round = 0; round < ROUNDS; round++) {
      for (const mode of round % 2 ? ["editor", "split"] : ["split", "editor"]) {
        await setMode(mode);
        got[mode].push(...(await measure()));
      }
    }
    const split = median(got.split);
    const editor = median(got.editor);
    const means = trimmedMean(got.split) / trimmedMean(got.editor);
    console.log(
      `${label.padStart(11)}${split.toFixed(1).padStart(9)}${editor.toFixed(1).padStart(9)}${(split / editor).toFixed(2).padStart(8)}${means.toFixed(2).padStart(8)}`,
    );
    // Close it without a question: the text is thrown away.
    await run(`document.querySelector(".tab[data-shown] .tab__close").click();`);
    await waitFor(() => run(`return !document.querySelector(".tab[data-shown]") || !!document.querySelector("[role=dialog]");`), { what: "the tab closed" });
    const dialog = await run(`return !!document.querySelector("[role=dialog]");`);
    if (dialog) {
      // The close question: discard the changes.
      await run(`[...document.querySelectorAll("[role=dialog] button")].find((b) => /No guardar|Descartar|Cerrar sin guardar/.test(b.textContent))?.click();`);
    }
  }
  console.log(`${PRESSES * ROUNDS} presses per mode and size`);
} finally {
  await app.stop();
}
