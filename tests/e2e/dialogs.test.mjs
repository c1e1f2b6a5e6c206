import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startPlumeta } from "./lib/plumeta.mjs";

const MARKDOWN = [{ name: "Markdown", extensions: ["md", "markdown", "txt"] }];

const run = promisify(execFile);

/** Sends keys to the first visible window titled `title`, once it shows. */
async function answerWindow(title, keys) {
  const found = await run("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${title}$`], { timeout: 20000 });
  const id = found.stdout.trim().split("\n")[0];
  await sleep(500); // let the dialog finish mapping its widgets
  await run("xdotool", ["windowfocus", "--sync", id]);
  await run("xdotool", ["key", "--clearmodifiers", ...keys]);
}

describe("dialogs", () => {
  let app;
  let dir;
  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-dialogs-"));
    app = await startPlumeta();
  });
  after(async () => {
    await app?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it("answer from the test script and record what was asked", async () => {
    await app.invoke("test:dialog_log", { clear: true });
    await app.invoke("test:dialog_script", { answers: ["/w/nota.md", null] });
    assert.deepEqual(await app.invoke("dialog:open", { filters: MARKDOWN, directory: false }), {
      ok: true,
      value: "/w/nota.md",
    });
    assert.deepEqual(await app.invoke("dialog:save", { defaultPath: "nota.html" }), { ok: true, value: null });
    assert.deepEqual(await app.invoke("dialog:open", { directory: true }), { ok: true, value: null });
    assert.deepEqual((await app.invoke("test:dialog_log", { clear: true })).value, [
      { kind: "open", title: "", filters: MARKDOWN, defaultPath: null },
      { kind: "save", title: "", filters: [], defaultPath: "nota.html" },
      { kind: "folder", title: "", filters: [], defaultPath: null },
    ]);
  });

  it("refuse malformed filters", async () => {
    const reply = await app.invoke("dialog:open", { filters: [{ name: "Markdown" }] });
    assert.deepEqual(reply, {
      ok: false,
      error: "invalid args `filters` for command `dialog:open`: expected an array of {name, extensions}",
    });
  });

  it("show the system's save dialog with the proposed name, and answer the chosen path", async () => {
    await app.invoke("test:dialog_script", { answers: [{ system: true }] });
    const proposed = path.join(dir, "nota-e2e.html");
    const reply = app.invoke("dialog:save", { title: "Guardar prueba", defaultPath: proposed, filters: [{ name: "HTML", extensions: ["html"] }] });
    await answerWindow("Guardar prueba", ["Return"]);
    assert.deepEqual(await reply, { ok: true, value: proposed });
  });

  it("answer null when the system's open dialog is cancelled", async () => {
    await app.invoke("test:dialog_script", { answers: [{ system: true }] });
    const reply = app.invoke("dialog:open", { title: "Abrir prueba", filters: MARKDOWN });
    await answerWindow("Abrir prueba", ["Escape"]);
    assert.deepEqual(await reply, { ok: true, value: null });
  });

  it("show the system's message dialog until it is dismissed", async () => {
    await app.invoke("test:dialog_script", { answers: [{ system: true }] });
    const reply = app.invoke("dialog:message", { title: "Aviso prueba", message: "Hola", kind: "warning" });
    await answerWindow("Aviso prueba", ["Return"]);
    assert.deepEqual(await reply, { ok: true, value: null });
  });
});
