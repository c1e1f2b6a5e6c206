// What reaches the disk when a person edits and saves files that are not
// plain UTF-8 with LF line ends: a file with Windows line ends keeps them on
// every line it gains, and a Latin-1 file, opened as such after the question,
// is saved back in Latin-1 with every byte it had. PLUMETA_SHOTS=dir keeps a
// screenshot of the question.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { findWindow, ui } from "./lib/ui.mjs";

// "¡Cigüeña! € “sí”" and "Adiós" in Windows-1252, with CRLF line ends.
const LATIN1 = Buffer.from([
  0xa1, ...Buffer.from("Cig"), 0xfc, 0x65, 0xf1, ...Buffer.from("a! "), 0x80, 0x20, 0x93, ...Buffer.from("s"), 0xed, 0x94,
  0x0d, 0x0a, ...Buffer.from("Adi"), 0xf3, 0x73, 0x0d, 0x0a,
]);

describe("bytes on disk", () => {
  let app;
  let page;
  let root;
  const file = (name) => path.join(root, name);

  before(async () => {
    root = mkdtempSync(path.join(tmpdir(), "plumeta-bytes-"));
    writeFileSync(file("crlf.md"), "uno\r\ndos\r\n");
    writeFileSync(file("carta.md"), LATIN1);
    app = await startPlumeta();
    page = ui(app, await findWindow());
    await page.waitFor(() => page.js(`return !!document.querySelector(".explorer")`), "the explorer");
    await app.invoke("test:dialog_script", { answers: [root] });
    await page.click(".explorer__root");
    await page.waitFor(async () => (await page.texts(".explorer-tree__row")).length === 2, "the tree");
  });

  after(async () => {
    await app?.stop();
    rmSync(root, { recursive: true, force: true });
  });

  it("a file with Windows line ends keeps them on the lines Enter adds", async () => {
    await page.click(".explorer-tree__row", file("crlf.md"));
    await page.waitFor(async () => (await page.editorText())?.startsWith("uno"), "the file in the editor");
    await page.click(".cm-content");
    await page.press("ctrl+Home", "End", "Return");
    await page.type("nueva");
    await page.press("Return");
    await page.type("otra");
    await page.press("ctrl+s");
    await page.waitFor(async () => (await page.status()) === `Guardado: ${file("crlf.md")}`, "the save");
    assert.equal(readFileSync(file("crlf.md"), "latin1"), "uno\r\nnueva\r\notra\r\ndos\r\n");
  });

  it("a Latin-1 file is opened after a question and saved back byte for byte", async () => {
    await page.click(".explorer-tree__row", file("carta.md"));
    await page.waitFor(async () => (await page.dialogTitle()) === "«carta.md» no está en UTF-8", "the question");
    const shots = process.env.PLUMETA_SHOTS;
    if (shots) writeFileSync(path.join(shots, "encoding-question.png"), await app.session.screenshot());
    await page.click(".encoding-dialog__open");
    await page.waitFor(async () => (await page.editorText())?.startsWith("¡Cigüeña! € “sí”"), "the text as Latin-1");
    assert.match(await page.js(`return document.querySelector(".plumeta-editor-pane__size").textContent`), new RegExp(`^Windows-1252 · ${LATIN1.length} B$`));

    await page.click(".cm-content");
    await page.press("ctrl+End");
    await page.type("fin");
    await page.press("ctrl+s");
    await page.waitFor(async () => (await page.status()) === `Guardado: ${file("carta.md")}`, "the save");
    assert.deepEqual(readFileSync(file("carta.md")), Buffer.concat([LATIN1, Buffer.from("fin")]));
  });
});
