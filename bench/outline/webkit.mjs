// The outline's cost per keystroke inside WebKit: the real program (test
// build) on a 1 MB document in the mode "split", key press → painted frame
// with the panel "Esquema" shown against hidden, by turns in one program
// run, so both see the same machine. Prints both medians and their ratio.

import fs from "node:fs";
import { startPlumeta } from "../../tests/e2e/lib/plumeta.mjs";
import { pressChords } from "../../tests/e2e/lib/ui.mjs";
import { waitFor } from "../../tests/e2e/lib/webdriver.mjs";
import { installKeyProbe, keyFrames, median } from "../lib/keyFrames.mjs";

const { generateDocument } = await import(process.env.GENERATE_MODULE);
const ROUNDS = Number(process.env.ROUNDS ?? 6);
const PRESSES = Number(process.env.WEBKIT_PRESSES ?? 10);
const SIZE = 1024 * 1024;
const TARGET = 1.1;
const CONTROL = "\uE009";
const SHIFT = "\uE008";

const folder = fs.mkdtempSync("/tmp/plumeta-bench-outline-");
const file = `${folder}/grande.md`;
const text = generateDocument(SIZE, 0);
fs.writeFileSync(file, text);
// The last section's title: once the preview shows it, the document is all in.
const lastTitle = text.match(/^## (.*)$/gm).pop().slice(3);

const app = await startPlumeta({ args: [file] });
const s = app.session;
try {
  await waitFor(
    () =>
      s.execute(`const c = document.querySelector(".cm-content");
        const article = document.querySelector(".preview-pane article");
        return !!c && c.textContent.includes("Sección") && !!article && article.childElementCount > 0;`),
    { what: "the document in both panes", timeoutMs: 600_000, intervalMs: 100 },
  );
  // A big document goes into the preview in slices between frames: keys
  // pressed meanwhile would time the slices too.
  // Far blocks wait as placeholders: the preview is done once their number
  // holds for a second.
  let placeholders = -1;
  await waitFor(
    async () => {
      const now = await s.execute(`const titles = document.querySelectorAll(".preview-pane article h2");
        if (titles.length > 0 && titles[titles.length - 1].textContent === arguments[0]) return 0;
        const pending = document.querySelectorAll(".preview-pane article .plumeta-pending").length;
        return pending > 0 ? pending : -1;`, [lastTitle]);
      const done = now === 0 || (now > 0 && now === placeholders);
      placeholders = now;
      return done;
    },
    { what: "the whole document in the preview", timeoutMs: 600_000, intervalMs: 1000 },
  );
  await installKeyProbe(s);
  const outlineShown = () => s.execute(`return !!document.querySelector(".outline")`);
  const showOutline = async (shown) => {
    if ((await outlineShown()) === shown) return;
    await pressChords(s, [CONTROL, SHIFT, "T"]);
    await waitFor(async () => (await outlineShown()) === shown, { what: `the outline ${shown ? "shown" : "hidden"}` });
  };
  // The cursor in a paragraph of prose near the middle, the editor focused.
  const placeCursor = (round) =>
    s.execute(
      `const view = document.querySelector(".cm-content").cmTile.root.view;
       const doc = view.state.doc;
       let line = doc.lineAt(Math.floor(doc.length * (0.3 + 0.1 * arguments[0])));
       while (line.number < doc.lines && !/^[A-ZÁÉÍÓÚ][^|]{60,}$/.test(line.text)) line = doc.line(line.number + 1);
       const at = line.from + Math.floor(line.length / 2);
       view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
       view.focus();
       return at;`,
      [round % 5],
    );
  const got = { hidden: [], shown: [] };
  for (let round = 0; round < ROUNDS; round++) {
    for (const shown of round % 2 ? [true, false] : [false, true]) {
      await showOutline(shown);
      await placeCursor(round);
      await new Promise((r) => setTimeout(r, 300));
      const samples = await keyFrames(s, PRESSES);
      got[shown ? "shown" : "hidden"].push(...samples);
      console.error(`round ${round} outline ${shown ? "shown " : "hidden"}: median ${median(samples).toFixed(1)} ms`);
    }
  }
  const load = fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
  const hidden = median(got.hidden);
  const shown = median(got.shown);
  console.log(`Outline in WebKit, 1 MB, key press → painted frame, ${got.shown.length} presses each (load ${load})`);
  console.log(`  outline hidden  median ${hidden.toFixed(1)} ms`);
  console.log(`  outline shown   median ${shown.toFixed(1)} ms`);
  console.log(`  ratio shown / hidden: ${(shown / hidden).toFixed(2)} (target <= ${TARGET})`);
} finally {
  await app.stop();
  fs.rmSync(folder, { recursive: true, force: true });
}
