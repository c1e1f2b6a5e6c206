// Drives the real program (test build): a workspace of 10,000 Markdown files,
// the panel "Buscar en el espacio de trabajo", and the time from a key press
// in its field to the first result row painted. Each sample types a letter
// that makes the query match nothing, waits until the rows are gone, then
// presses Backspace: the query becomes the word again and the search starts
// over, as on any key press. Prints the median and the other samples.

import { startPlumeta } from "../../tests/e2e/lib/plumeta.mjs";
import { findWindow, ui } from "../../tests/e2e/lib/ui.mjs";
import { median } from "../lib/keyFrames.mjs";

const ROOT = process.env.WORKSPACE;
const WORD = process.env.WORD ?? "mariposa";
const SAMPLES = Number(process.env.SAMPLES ?? 7);
const TARGET_MS = 100;


const app = await startPlumeta();
try {
  const page = ui(app, await findWindow());
  await page.waitFor(() => page.js(`return !!document.querySelector(".explorer")`), "the explorer");
  await app.invoke("test:dialog_script", { answers: [ROOT] });
  await page.click(".explorer__root");
  await page.waitFor(async () => (await page.texts(".explorer-tree__row")).length > 0, "the tree");
  await page.press("ctrl+shift+f");
  await page.waitFor(() => page.js(`return document.activeElement?.classList.contains("workspace-search__field")`), "the search field");
  await page.type(WORD);
  await page.waitFor(() => page.js(`return !!document.querySelector(".workspace-search__line")`), "the first results");

  // In the page: from the keydown of an armed key to the first task after
  // the frame that shows a result row.
  await page.js(`
    window.__first = { samples: [], t0: 0 };
    const field = document.querySelector(".workspace-search__field");
    field.addEventListener("keydown", (event) => {
      if (event.key === "Backspace") window.__first.t0 = performance.now();
    }, true);
    const check = () => {
      const probe = window.__first;
      if (probe.t0 === 0 || !document.querySelector(".workspace-search__line")) return;
      const t0 = probe.t0;
      probe.t0 = 0;
      requestAnimationFrame(() => setTimeout(() => probe.samples.push(performance.now() - t0), 0));
    };
    new MutationObserver(check).observe(document.querySelector(".workspace-search"), { childList: true, subtree: true });`);

  for (let i = 0; i < SAMPLES; i++) {
    await page.type("q");  // "…aq": no file holds it
    await page.waitFor(
      () => page.js(`return document.querySelector(".workspace-search__field").value.endsWith("q") && !document.querySelector(".workspace-search__line")`),
      "the rows gone",
    );
    await page.press("BackSpace");
    await page.waitFor(async () => (await page.js(`return window.__first.samples.length`)) > i, "the first row after Backspace");
  }
  const samples = await page.js(`return window.__first.samples`);
  const rows = await page.js(`return document.querySelectorAll(".workspace-search__line").length`);
  const shown = median(samples);
  console.log(`key press → first result painted: median ${shown.toFixed(1)} ms over ${samples.length} samples (target <= ${TARGET_MS})`);
  console.log(`  samples: ${samples.map((v) => v.toFixed(1)).join(" ")}; rows at the end: ${rows}`);
} finally {
  await app.stop();
}
