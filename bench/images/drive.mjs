// Images benchmark, in the real program (test build) driven by WebDriver:
// a note with 200 local pictures (served by the host, one request each)
// against the same note with the same pictures inline as data: URIs. Timed in
// the page from the click on the note's tab to every picture decoded, in the
// preview mode, the first time and again. Target: local within 1.5× of
// inline. The inline note is far longer text (the pictures' bytes in base64),
// which the renderer pays for; that is the comparison the issue asks for.
// Then typing in the note with the local pictures: key press to painted frame
// in the mode split against the mode editor, modes by turns; and the same in
// a twin note with a line of text in place of each picture, so that what the
// pictures add is told apart from what the preview costs a note of 400
// blocks anyway.
//
//   node bench/images/drive.mjs [ROUNDS]     (TYPING_ONLY=1: the typing half alone)

import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "../../tests/e2e/lib/plumeta.mjs";
import { encodePng } from "../../tests/e2e/lib/png.mjs";
import { waitFor } from "../../tests/e2e/lib/webdriver.mjs";
import { installKeyProbe, keyFrames, median, trimmedMean } from "../lib/keyFrames.mjs";

const ROUNDS = Number(process.argv[2] ?? 5);
const COUNT = 200;
const PRESSES = 15;

/** A picture of stripes, different for every seed. */
const png = (width, height, seed) =>
  encodePng(width, height, (x, y) => [(x * 7 + seed) & 255, (y * 5 + seed * 3) & 255, (seed * 11) & 255]);

const dir = mkdtempSync(path.join(tmpdir(), "plumeta-bench-images-"));
mkdirSync(path.join(dir, "img"));
const local = ["# Doscientas imágenes", ""];
const inline = ["# Doscientas imágenes", ""];
const plain = ["# Doscientas imágenes", ""];
for (let i = 0; i < COUNT; i++) {
  const bytes = png(160, 90, i);
  const name = `foto-${String(i).padStart(3, "0")}.png`;
  writeFileSync(path.join(dir, "img", name), bytes);
  local.push(`Párrafo ${i}.`, "", `![foto ${i}](img/${name})`, "");
  inline.push(`Párrafo ${i}.`, "", `![foto ${i}](data:image/png;base64,${bytes.toString("base64")})`, "");
  plain.push(`Párrafo ${i}.`, "", `Foto ${i}, en texto.`, "");
}
writeFileSync(path.join(dir, "locales.md"), local.join("\n"));
writeFileSync(path.join(dir, "en-linea.md"), inline.join("\n"));
writeFileSync(path.join(dir, "sin-imagenes.md"), plain.join("\n"));

const NAMES = ["locales.md", "en-linea.md", "sin-imagenes.md"];
const app = await startPlumeta({ args: NAMES.map((name) => path.join(dir, name)) });
const s = app.session;
try {
  await waitFor(() => s.execute(`return document.querySelectorAll(".tab .tab__name").length === 3 || null`), { what: "the notes", timeoutMs: 30000 });
  await waitFor(() => s.execute(`return !!document.querySelector("[data-mode]")`), { what: "the document view" });
  // A loaded machine takes longer than WebDriver's default 30 s to show the
  // inline note the first time.
  await s.request("POST", "/timeouts", { script: 120000 });
  // The preview alone: the pictures are what is measured.
  await s.execute(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Preview")?.click();`);

  // From the click on the tab to every picture of the note decoded.
  const showTab = (name) =>
    s.executeAsync(
      `const [name, count, done] = arguments;
       const t0 = performance.now();
       [...document.querySelectorAll(".tab .tab__name")].find((e) => e.textContent === name).click();
       const check = () => {
         const images = [...document.querySelectorAll("article.plumeta-readable img")];
         if (images.length === count && images.every((img) => img.complete && img.naturalWidth > 0)) done(performance.now() - t0);
         else if (performance.now() - t0 > 60000) done(-1);
         else requestAnimationFrame(check);
       };
       requestAnimationFrame(check);`,
      [name, COUNT],
    );
  const showing = process.env.TYPING_ONLY !== "1";

  const times = { "locales.md": [], "en-linea.md": [] };
  if (showing) {
    // The first showing of each reads and decodes every picture; later ones
    // find them in the web view's memory cache.
    const firstInline = await showTab("en-linea.md");
    const firstLocal = await showTab("locales.md");
    console.log(`200 pictures, first showing: local ${firstLocal.toFixed(0)} ms, inline data: ${firstInline.toFixed(0)} ms, ratio ${(firstLocal / firstInline).toFixed(2)}×`);
    for (let round = 0; round < ROUNDS; round++) {
      for (const name of round % 2 ? ["en-linea.md", "locales.md"] : ["locales.md", "en-linea.md"]) times[name].push(await showTab(name));
  }
  const localMs = median(times["locales.md"]);
  const inlineMs = median(times["en-linea.md"]);
  console.log(`200 pictures, shown again: local ${localMs.toFixed(0)} ms, inline data: ${inlineMs.toFixed(0)} ms, ratio ${(localMs / inlineMs).toFixed(2)}× (target ≤ 1.5×)`);
  if (times["locales.md"].includes(-1) || times["en-linea.md"].includes(-1)) console.log("some rounds did not finish within 60 s");
  }

  // Typing at the end of the middle paragraph, in the note with local
  // pictures and in its twin without them, notes and modes by turns.
  await installKeyProbe(s);
  const typed = {};
  const typing = ["locales.md", "sin-imagenes.md"];
  for (const name of typing) typed[name] = { split: [], editor: [] };
  for (let round = 0; round < ROUNDS; round++) {
    for (const name of round % 2 ? [...typing].reverse() : typing) {
      await s.execute(`[...document.querySelectorAll(".tab .tab__name")].find((e) => e.textContent === arguments[0]).click();`, [name]);
      for (const mode of round % 2 ? ["editor", "split"] : ["split", "editor"]) {
        await s.click(await s.find(`section.editor-group [data-mode="${mode}"]`));
        await waitFor(
          () => s.execute(`return !!document.querySelector(".cm-content") && document.querySelector(".document-view").dataset.mode === arguments[0];`, [mode]),
          { what: `mode ${mode}`, timeoutMs: 60000 },
        );
        if (mode === "split" && name === "locales.md") {
          await waitFor(
            () => s.execute(`const images = [...document.querySelectorAll("article.plumeta-readable img")];
              return images.length === arguments[0] && images.every((img) => img.complete && img.naturalWidth > 0);`, [COUNT]),
            { what: "the pictures beside the editor", timeoutMs: 60000 },
          );
        }
        await s.execute(`const view = document.querySelector(".cm-content").cmTile.root.view;
          const doc = view.state.doc;
          let line = doc.lineAt(doc.length >> 1);
          while (line.number < doc.lines && !line.text.startsWith("Párrafo")) line = doc.line(line.number + 1);
          view.dispatch({ selection: { anchor: line.to }, scrollIntoView: true });
          view.focus();`);
        typed[name][mode].push(...(await keyFrames(s, PRESSES)));
      }
    }
  }
  const ratios = {};
  for (const name of typing) {
    const { split, editor } = typed[name];
    ratios[name] = { median: median(split) / median(editor), trimmed: trimmedMean(split) / trimmedMean(editor) };
    console.log(
      `typing in ${name}, key press to painted frame: split ${median(split).toFixed(1)} ms, editor ${median(editor).toFixed(1)} ms, ` +
        `ratio ${ratios[name].median.toFixed(2)}× (trimmed means ${ratios[name].trimmed.toFixed(2)}×; ${split.length} presses per mode)`,
    );
  }
  const [pictures, twin] = typing.map((name) => ratios[name]);
  console.log(
    `typing beside 200 pictures, split against editor: ${pictures.median.toFixed(2)}× (target ≤ 1.3×); ` +
      `the pictures' share, against the twin note without them: ${(pictures.median / twin.median).toFixed(2)}× ` +
      `(trimmed means ${(pictures.trimmed / twin.trimmed).toFixed(2)}×)`,
  );
} finally {
  await app.stop();
  rmSync(dir, { recursive: true, force: true });
}
