import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { waitFor } from "./lib/webdriver.mjs";

describe("command bridge from the page", () => {
  let app;
  let dir;
  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-bridge-"));
    writeFileSync(path.join(dir, "nota.md"), "# Título\r\nñ\n");
    app = await startPlumeta();
  });
  after(async () => {
    await app?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it("reads a file with its path exactly as sent", async () => {
    const file = path.join(dir, "nota.md");
    assert.deepEqual(await app.invoke("read_file", { path: file }), {
      ok: true,
      value: { path: file, contents: "# Título\r\nñ\n" },
    });
  });

  it("writes a file and answers null", async () => {
    const file = path.join(dir, "nueva.md");
    assert.deepEqual(await app.invoke("write_file", { path: file, contents: "hola\r\n" }), { ok: true, value: null });
    assert.equal(readFileSync(file, "utf8"), "hola\r\n");
  });

  const failures = [
    ["an unknown command", "no_such_command", {}, "Command no_such_command not found"],
    ["a missing key", "read_file", {}, "command read_file missing required key path"],
    ["a service operation the window may not call", "window:close", {}, "Command window:close not allowed by ACL"],
  ];
  for (const [label, cmd, args, message] of failures) {
    it(`fails with one message for ${label}`, async () => {
      assert.deepEqual(await app.invoke(cmd, args), { ok: false, error: message });
    });
  }

  it("fails on an argument of the wrong type and writes nothing", async () => {
    const file = path.join(dir, "tipo.md");
    const reply = await app.invoke("write_file", { path: file, contents: 5 });
    assert.equal(reply.ok, false);
    assert.match(reply.error, /^invalid args `contents` for command `write_file`: ./);
    assert.equal(existsSync(file), false);
  });

  it("fails to read a missing file with the system's message", async () => {
    const file = path.join(dir, "falta.md");
    assert.deepEqual(await app.invoke("read_file", { path: file }), {
      ok: false,
      error: `no se pudo leer ${file}: No such file or directory (os error 2)`,
    });
  });

  it("refuses to open any path but a print file in the temporary directory", async () => {
    const reply = await app.invoke("opener:open_path", { path: path.join(dir, "nota.md") });
    assert.deepEqual(reply, { ok: false, error: `Not allowed to open path ${path.join(dir, "nota.md")}` });
    const temp = await app.invoke("path:temp_dir");
    const print = await app.invoke("path:join", { paths: [temp.value, `plumeta-e2e-${process.pid}.html`] });
    writeFileSync(print.value, "<p>x</p>");
    try {
      assert.deepEqual(await app.invoke("opener:open_path", { path: print.value }), { ok: true, value: null });
      assert.deepEqual(await app.openerLog(), [{ op: "open_path", target: print.value }]);
    } finally {
      rmSync(print.value, { force: true });
    }
  });

  it("delivers host events to the page's listeners until they stop listening", async () => {
    // An event of its own: the UI itself listens to the menu's from start-up.
    await app.session.execute(`window.__seen = [];
      window.__PLUMETA_EVENTS__ = { dispatch: (name, payload) => window.__seen.push([name, payload]) };`);
    assert.deepEqual(await app.invoke("test:emit", { event: "plumeta://probe", payload: "plumeta:save" }), {
      ok: true,
      value: false,
    });
    const listened = await app.invoke("event:listen", { event: "plumeta://probe" });
    assert.equal(typeof listened.value, "number");
    assert.deepEqual(await app.invoke("test:emit", { event: "plumeta://probe", payload: "plumeta:save" }), {
      ok: true,
      value: true,
    });
    await waitFor(() => app.session.execute("return window.__seen.length > 0"), { what: "the event" });
    assert.deepEqual(await app.invoke("event:unlisten", { id: listened.value }), { ok: true, value: null });
    await app.invoke("test:emit", { event: "plumeta://probe", payload: "plumeta:new" });
    assert.deepEqual(await app.session.execute("return window.__seen"), [["plumeta://probe", "plumeta:save"]]);
  });
});
