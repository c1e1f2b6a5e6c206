// Images benchmark, in the real program (test build) driven by WebDriver:
// a note with 200 local pictures (served by the host, one request each)
// against the same note with the same pictures inline as data: URIs. Timed in
// the page from the click on the note's tab to every picture decoded, in the
// preview mode, the first time and again. Target: local within 1.5× of
// inline. The inline note is far longer text (the pictures' bytes in base64),
// which the renderer pays for; that is the comparison the issue asks for.
// Then typing in the note with the local pictures: key press to painted frame
// in the mode split against the mode editor, modes by turns.
//
//   node bench/images/drive.mjs [ROUNDS]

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
for (let i = 0; i < COUNT; i++) {
  const bytes = png(160, 90, i);
  const name = `foto-${String(i).padStart(3, "0")}.png`;
  writeFileSync(path.join(dir, "img", name), bytes);
  local.push(`Párrafo ${i}.`, "", `![foto ${i}](img/${name})`, "");
  inline.push(`Párrafo ${i}.`, "", `![foto ${i}](data:image/png;base64,${bytes.toString("base64")})`, "");
}
writeFileSync(path.join(dir, "locales.md"), local.join("\n"));
writeFileSync(path.join(dir, "en-linea.md"), inline.join("\n"));

const app = await startPlumeta({ args: [path.join(dir, "locales.md"), path.join(dir, "en-linea.md")] });
const s = app.session;
try {
  await waitFor(() => s.execute(`return document.querySelectorAll(".tab .tab__name").length === 2 || null`), { what: "both notes", timeoutMs: 30000 });
  await waitFor(() => s.execute(`return !!document.querySelector("[data-mode]")`), { what: "the document view" });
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

  const times = { "locales.md": [], "en-linea.md": [] };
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

  // Typing at the end of the middle paragraph of the note with local pictures.
  await s.execute(`[...document.querySelectorAll(".tab .tab__name")].find((e) => e.textContent === "locales.md").click();`);
  await installKeyProbe(s);
  const typed = { split: [], editor: [] };
  for (let round = 0; round < ROUNDS; round++) {
    for (const mode of round % 2 ? ["editor", "split"] : ["split", "editor"]) {
      await s.click(await s.find(`section.editor-group [data-mode="${mode}"]`));
      await waitFor(
        () => s.execute(`return !!document.querySelector(".cm-content") && document.querySelector(".document-view").dataset.mode === arguments[0];`, [mode]),
        { what: `mode ${mode}`, timeoutMs: 60000 },
      );
      if (mode === "split") {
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
      typed[mode].push(...(await keyFrames(s, PRESSES)));
    }
  }
  const split = median(typed.split);
  const editor = median(typed.editor);
  console.log(
    `typing beside 200 pictures, key press to painted frame: split ${split.toFixed(1)} ms, editor ${editor.toFixed(1)} ms, ` +
      `ratio ${(split / editor).toFixed(2)}× (trimmed means ${(trimmedMean(typed.split) / trimmedMean(typed.editor)).toFixed(2)}×; ` +
      `${typed.split.length} presses per mode)`,
  );
} finally {
  await app.stop();
  rmSync(dir, { recursive: true, force: true });
}
