// Faults a user's system can provoke in the host: none may end the program,
// and every request gets exactly one answer that says what went wrong.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startPlumeta } from "./lib/plumeta.mjs";

const run = promisify(execFile);

/**
 * In the first visible window titled `title`: presses `keys`, types `text`,
 * presses `after`, then Return.
 */
async function answerWindow(title, keys, text, after = []) {
  const found = await run("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${title}$`], { timeout: 20000 });
  const id = found.stdout.trim().split("\n")[0];
  await sleep(500); // let the dialog finish mapping its widgets
  await run("xdotool", ["windowfocus", "--sync", id]);
  if (keys.length) await run("xdotool", ["key", "--clearmodifiers", ...keys]);
  if (text) {
    await run("xdotool", ["type", "--delay", "80", text]);
    await sleep(300);
  }
  if (after.length) {
    await run("xdotool", ["key", "--clearmodifiers", ...after]);
    await sleep(300);
  }
  await run("xdotool", ["key", "--clearmodifiers", "Return"]);
}

describe("host faults", () => {
  let app;
  let dir;
  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-faults-"));
    // File names in the dialogs are taken as Latin-1, so the name typed as
    // "café.md" becomes the bytes "caf\xE9.md": not UTF-8.
    process.env.G_FILENAME_ENCODING = "ISO-8859-1";
    app = await startPlumeta();
  });
  after(async () => {
    await app?.stop();
    delete process.env.G_FILENAME_ENCODING;
    rmSync(dir, { recursive: true, force: true });
  });

  it("refuses a file name that is not UTF-8 from the system's save dialog, and keeps running", async () => {
    await app.invoke("test:dialog_script", { answers: [{ system: true }] });
    const reply = app.invoke("dialog:save", { title: "Guardar nombre raro", defaultPath: path.join(dir, "café.md") });
    await answerWindow("Guardar nombre raro", []);
    const answered = await reply;
    assert.equal(answered.ok, false);
    assert.match(answered.error, /^no se puede usar el archivo elegido: su nombre no es texto UTF-8 válido \(.*caf\uFFFD\.md\)$/);
    // Still running, and still answering.
    assert.deepEqual(await app.invoke("get_recents"), { ok: true, value: [] });
  });

  it("refuses such a name from the system's open dialog", async () => {
    const folder = path.join(dir, "abrir");
    mkdirSync(folder);
    writeFileSync(Buffer.concat([Buffer.from(folder + "/caf"), Buffer.from([0xe9]), Buffer.from(".md")]), "x");
    await app.invoke("test:dialog_script", { answers: [{ system: true }] });
    const reply = app.invoke("dialog:open", { title: "Abrir nombre raro", defaultPath: path.join(folder, "x") });
    // The only name there starts with "caf": completing it gives the whole name.
    await answerWindow("Abrir nombre raro", ["ctrl+l"], "caf", ["Tab"]);
    const answered = await reply;
    assert.equal(answered.ok, false, JSON.stringify(answered));
    assert.match(answered.error, /caf\uFFFD\.md\)$/);
    assert.deepEqual(await app.invoke("get_workspace"), { ok: true, value: null });
  });

  it("gives the whole failure message, past a NUL in the path", async () => {
    const sent = `${dir}/a\u0000b.md`;
    assert.deepEqual(await app.invoke("read_file", { path: sent }), {
      ok: false,
      error: `no se pudo leer ${sent}: file name contained an unexpected NUL byte`,
    });
  });

  it("answers a text holding a lone surrogate with what is wrong, and writes nothing", async () => {
    const file = path.join(dir, "sustituto.md");
    const reply = await app.invoke("write_file", { path: file, contents: "a\uD800b" });
    assert.equal(reply.ok, false);
    assert.match(reply.error, /^solicitud no válida: el texto contiene un carácter UTF-16 suelto/);
    assert.equal(existsSync(file), false);
  });

  // (Far deeper messages never reach the host: the web view drops them, and
  // the UI's own channel refuses them before sending.)
  it("answers a request nested too deeply", async () => {
    const reply = await app.session.executeAsync(
      `const done = arguments[0];
       let deep = "x";
       for (let i = 0; i < 20000; i++) deep = [deep];
       window.webkit.messageHandlers.plumeta.postMessage({ cmd: "read_file", args: { path: deep } })
         .then((r) => done({ ok: true, r }), (e) => done({ ok: false, e: String(e && e.message || e) }));`,
    );
    assert.equal(reply.ok, false);
    assert.match(reply.e, /niveles de anidamiento/);
  });
});
