// Notes with pictures and links in the real program: local PNG and SVG
// images (by relative path, file: URL, or a reference to one) drawn in the
// preview through the host, a picture changed on disk drawn again, links
// between notes followed, a pasted or dropped picture stored in img/, a
// dropped note opened, and the pictures carried inside the HTML and Word
// exports.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { encodePng } from "./lib/png.mjs";
import { startPlumeta } from "./lib/plumeta.mjs";
import { Session, startDriver, waitFor } from "./lib/webdriver.mjs";

const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

/** A plain PNG of one colour. */
const png = (width, height, colour) => encodePng(width, height, () => colour);

const SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="60" height="30"><rect width="60" height="30" fill="#3b82f6"/><script>document.title="x"</script></svg>';

const note = (folder) => [
  "# Diario",
  "",
  `![foto del río](img/foto.png) ![dibujo](<dibujo con espacio.svg>) ![absoluta](file://${encodeURI(folder)}/img/foto.png) ![por referencia][plano]`,
  "",
  `[plano]: file://${encodeURI(folder)}/img/foto.png`,
  "",
  "![perdida](img/no-existe.png)",
  "",
  "Ver [otra nota](sub/otra.md) y [una que no hay](sub/no-hay.md).",
  "",
].join("\n");

describe("notes with pictures and links", () => {
  let app;
  let dir;
  let notes;
  let savedTmp;
  const shots = process.env.PLUMETA_SHOTS;

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-images-e2e-"));
    notes = path.join(dir, "notas");
    mkdirSync(path.join(notes, "img"), { recursive: true });
    mkdirSync(path.join(notes, "sub"));
    mkdirSync(path.join(dir, "tmp"));
    mkdirSync(path.join(dir, "out"));
    writeFileSync(path.join(notes, "diario.md"), note(notes));
    writeFileSync(path.join(notes, "img", "foto.png"), png(40, 20, [200, 60, 40]));
    writeFileSync(path.join(notes, "dibujo con espacio.svg"), SVG);
    writeFileSync(path.join(notes, "sub", "otra.md"), "# Otra nota\n\nTexto de la otra nota.\n");
    savedTmp = process.env.TMPDIR;
    process.env.TMPDIR = path.join(dir, "tmp");
    app = await startPlumeta({ args: [path.join(notes, "diario.md")] });
  });
  after(async () => {
    await app?.stop();
    if (savedTmp === undefined) delete process.env.TMPDIR;
    else process.env.TMPDIR = savedTmp;
    rmSync(dir, { recursive: true, force: true });
  });

  const status = () => app.session.execute(`return document.querySelector('[role="status"]').textContent;`);
  const statusBecomes = (prefix, timeoutMs = 30000) =>
    waitFor(async () => {
      const text = await status();
      return text.startsWith(prefix) ? text : null;
    }, { what: `a status starting with ${prefix}`, timeoutMs });

  const IMAGES = `return [...document.querySelectorAll("article.plumeta-readable img")].map((img) => ({
      alt: img.alt, width: img.complete ? img.naturalWidth : 0, hidden: img.hidden }));`;
  const BOXES = `return [...document.querySelectorAll("article.plumeta-readable .plumeta-image-missing")].map((b) => [b.textContent, b.title]);`;

  async function choose(entry) {
    await app.session.click(await app.session.find(".export-menu__trigger"));
    const item = await waitFor(() => app.session.find(`[data-entry="${entry}"]`).catch(() => null), { what: `the ${entry} entry` });
    await app.session.click(item);
  }

  it("draws the PNG and the SVG beside the note, and names what is missing", async () => {
    const images = await waitFor(async () => {
      const shown = await app.session.execute(IMAGES);
      return shown.length === 5 && shown.slice(0, 4).every((image) => image.width > 0) ? shown : null;
    }, { what: "the pictures drawn", timeoutMs: 30000 });
    assert.deepEqual(images.slice(0, 4), [
      { alt: "foto del río", width: 40, hidden: false },
      { alt: "dibujo", width: 60, hidden: false },
      { alt: "absoluta", width: 40, hidden: false },
      { alt: "por referencia", width: 40, hidden: false },
    ]);
    const boxes = await waitFor(async () => ((await app.session.execute(BOXES)).length === 1 ? app.session.execute(BOXES) : null), {
      what: "the missing picture's box",
    });
    assert.deepEqual(boxes, [["perdida", `no se encontró la imagen ${path.join(notes, "img", "no-existe.png")}`]]);
    // The SVG's script never ran.
    assert.equal(await app.session.title(), "Plumeta — Markdown Studio");
  });

  it("draws a picture again when its file changes on disk", async () => {
    writeFileSync(path.join(notes, "img", "foto.png"), png(64, 20, [40, 160, 60]));
    await waitFor(async () => {
      const shown = await app.session.execute(IMAGES);
      return shown[0].width === 64 && shown[2].width === 64 && shown[3].width === 64 ? true : null;
    }, {
      what: "the changed picture drawn",
      timeoutMs: 20000,
    });
  });

  it("keeps the pictures through a change of theme", async () => {
    for (let turn = 0; turn < 2; turn++) {
      const dark = await app.session.execute(`return document.documentElement.classList.contains("dark")`);
      await app.session.execute(`document.querySelector(".rail__button[title^='Tema']").click();`);
      await waitFor(
        () => app.session.execute(`return document.documentElement.classList.contains("dark") !== arguments[0] || null`, [dark]),
        { what: "the other theme" },
      );
      const shown = await app.session.execute(IMAGES);
      assert.deepEqual(shown.map((image) => image.width > 0), [true, true, true, true, false]);
      // The new colours painted before the picture is taken.
      await app.session.executeAsync(`const done = arguments[arguments.length - 1];
        requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);
      if (shots) writeFileSync(path.join(shots, `images-preview-${dark ? "light" : "dark"}.png`), await app.session.screenshot());
    }
  });

  it("follows a link to another note, and says so when the note does not exist", async () => {
    await waitFor(() => app.session.execute(`return !!document.querySelector('article.plumeta-readable a[href="sub/otra.md"]')`), {
      what: "the note's links",
      timeoutMs: 30000,
    });
    await app.session.execute(`document.querySelector('article.plumeta-readable a[href="sub/no-hay.md"]').click();`);
    assert.equal(await statusBecomes("La nota"), `La nota enlazada no existe: ${path.join(notes, "sub", "no-hay.md")}`);
    await app.session.execute(`document.querySelector('article.plumeta-readable a[href="sub/otra.md"]').click();`);
    await waitFor(
      () => app.session.execute(`return [...document.querySelectorAll("article.plumeta-readable h1")].some((h) => h.textContent === "Otra nota") || null`),
      { what: "the other note shown" },
    );
    const tabs = await app.session.execute(`return [...document.querySelectorAll(".tab .tab__name")].map((e) => e.textContent);`);
    assert.ok(tabs.includes("otra.md") && tabs.includes("diario.md"), tabs.join(", "));
    // Back to the first note.
    await app.session.execute(`[...document.querySelectorAll(".tab .tab__name")].find((e) => e.textContent === "diario.md").click();`);
    await waitFor(() => app.session.execute(`return document.querySelector("article.plumeta-readable h1")?.textContent === "Diario" || null`), {
      what: "the first note again",
    });
  });

  it("stores a pasted picture in img/ and shows it", async () => {
    const bytes = png(12, 9, [20, 20, 220]).toString("base64");
    await app.session.execute(
      `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
       const data = new DataTransfer();
       data.items.add(new File([bytes], "image.png", { type: "image/png" }));
       const content = document.querySelector(".cm-content");
       content.focus();
       content.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));`,
      [bytes],
    );
    await statusBecomes("Imagen guardada");
    const stored = readdirSync(path.join(notes, "img")).filter((name) => name.startsWith("pegada-"));
    assert.equal(stored.length, 1);
    assert.match(stored[0], /^pegada-\d{8}-\d{6}\.png$/);
    assert.equal(readFileSync(path.join(notes, "img", stored[0])).toString("base64"), bytes);
    await waitFor(async () => {
      const shown = await app.session.execute(IMAGES);
      return shown.some((image) => image.alt === stored[0].replace(/\.png$/, "") && image.width === 12) || null;
    }, { what: "the pasted picture in the preview" });
  });

  it("stores a picture dropped from the file manager, and opens a dropped note", async () => {
    // What a file manager's drop hands the page: the files, and their
    // addresses as a list. Given to the editor as its drop event.
    const outside = path.join(dir, "fuera");
    mkdirSync(outside);
    const bytes = png(14, 7, [240, 200, 0]);
    writeFileSync(path.join(outside, "plano de la casa.png"), bytes);
    writeFileSync(path.join(outside, "soltada.md"), "# Nota soltada\n");
    const list = ["plano de la casa.png", "soltada.md"].map((name) => `file://${encodeURI(path.join(outside, name))}`).join("\r\n");
    await app.session.execute(
      `const [base64, list] = arguments;
       const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
       const data = new DataTransfer();
       data.items.add(new File([bytes], "plano de la casa.png", { type: "image/png" }));
       data.setData("text/uri-list", list);
       const line = document.querySelector(".cm-content .cm-line").getBoundingClientRect();
       const at = { clientX: line.left + 2, clientY: line.top + line.height / 2 };
       const content = document.querySelector(".cm-content");
       for (const type of ["dragenter", "dragover", "drop"]) {
         content.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true, ...at }));
       }`,
      [bytes.toString("base64"), list],
    );
    const stored = path.join(notes, "img", "plano de la casa.png");
    await waitFor(() => existsSync(stored) || null, { what: "the dropped picture stored" });
    assert.equal(await statusBecomes("Imagen guardada en"), `Imagen guardada en ${notes}/img/`);
    assert.deepEqual(readFileSync(stored), bytes);
    await waitFor(() => app.session.execute(`return [...document.querySelectorAll(".tab .tab__name")].some((e) => e.textContent === "soltada.md") || null`), {
      what: "the dropped note's tab",
    });
    await app.session.execute(`[...document.querySelectorAll(".tab .tab__name")].find((e) => e.textContent === "diario.md").click();`);
    const text = await waitFor(() => app.session.execute(`const text = document.querySelector(".cm-content").cmTile.root.view.state.doc.toString();
      return text.startsWith("# Diario") || text.startsWith("![") ? text : null;`), { what: "the note's text" });
    assert.ok(text.includes("![plano de la casa](img/plano%20de%20la%20casa.png)"), text.slice(0, 120));
    await waitFor(async () => {
      const shown = await app.session.execute(IMAGES);
      return shown.some((image) => image.alt === "plano de la casa" && image.width === 14) || null;
    }, { what: "the dropped picture in the preview" });
  });

  it("exports HTML with the pictures inside, which a plain browser draws", async () => {
    const target = path.join(dir, "out", "diario.html");
    await app.invoke("test:dialog_script", { answers: [target] });
    await choose("html");
    assert.equal(await statusBecomes("Exportado"), `Exportado: ${target} (1 imagen no encontrada)`);
    const html = readFileSync(target, "utf8");
    assert.match(html, /<img src="data:image\/png;base64,[^"]+" alt="foto del río">/);
    assert.match(html, /<img src="data:image\/svg\+xml;base64,[^"]+" alt="dibujo">/);

    const driver = await startDriver();
    try {
      const browser = await Session.create(driver.url, { binary: MINIBROWSER, args: ["--automation"] });
      await browser.navigate(`file://${target}`);
      const drawn = await waitFor(async () => {
        const found = await browser.execute(
          `return Object.fromEntries([...document.images].map((img) => [img.alt, img.complete ? img.naturalWidth : 0]));`,
        );
        return found["foto del río"] > 0 && found.dibujo > 0 && found.absoluta > 0 && found["por referencia"] > 0 ? found : null;
      }, { what: "the exported pictures drawn" });
      assert.equal(drawn["foto del río"], 64);
      assert.equal(drawn.dibujo, 60);
      assert.equal(drawn.absoluta, 64);
      assert.equal(drawn["por referencia"], 64);
      await browser.close();
    } finally {
      await driver.stop();
    }
  });

  it("exports to Word with the picture inside", async () => {
    const target = path.join(dir, "out", "diario.docx");
    await app.invoke("test:dialog_script", { answers: [target] });
    await choose("docx");
    assert.equal(await statusBecomes(`Exportado: ${target}`, 120000), `Exportado: ${target} (1 imagen no encontrada)`);
    const listing = execFileSync("unzip", ["-l", target], { encoding: "utf8" });
    assert.match(listing, /word\/media\/[^\s]+\.png/, listing);
  });
});
