// The workspace commands through the real program's bridge, with a private
// configuration directory, and the folder listing of a real folder.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";

describe("workspace commands through the bridge", () => {
  let app;
  let dir;
  let savedConfigHome;
  const configFile = () => path.join(dir, "config", "dev.plumeta.studio", "workspace.json");

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-workspace-"));
    savedConfigHome = process.env.XDG_CONFIG_HOME;
    // The driver, and so the program it starts, inherits this environment.
    process.env.XDG_CONFIG_HOME = path.join(dir, "config");
    app = await startPlumeta();
  });
  after(async () => {
    await app?.stop();
    if (savedConfigHome === undefined) delete process.env.XDG_CONFIG_HOME;
    else process.env.XDG_CONFIG_HOME = savedConfigHome;
    rmSync(dir, { recursive: true, force: true });
  });

  it("stores the root and the recent files in workspace.json", async () => {
    const root = path.join(dir, "notas");
    mkdirSync(path.join(root, "Zeta"), { recursive: true });
    for (const name of ["Notas.MD", "a.txt", "c.pdf", ".oculto.md"]) writeFileSync(path.join(root, name), "x");

    assert.deepEqual(await app.invoke("set_workspace", { root }), { ok: true, value: null });
    assert.deepEqual(await app.invoke("get_workspace"), { ok: true, value: root });

    const first = await app.invoke("push_recent", { path: path.join(root, "a.txt") });
    const second = await app.invoke("push_recent", { path: path.join(root, "Notas.MD") });
    assert.equal(second.ok, true);
    assert.deepEqual(
      second.value.map((r) => [r.path, r.name]),
      [
        [path.join(root, "Notas.MD"), "Notas.MD"],
        [path.join(root, "a.txt"), "a.txt"],
      ],
    );
    const raw = await app.session.executeAsync(
      `const done = arguments[0];
       window.webkit.messageHandlers.plumeta.postMessage({ cmd: "get_recents", args: {} }).then(done, done);`,
    );
    assert.match(raw, /^\[\{"path":"[^"]*","name":"Notas\.MD","openedAt":\d+\},\{"path":/, "members in order, compact");
    assert.deepEqual(second.value[1], first.value[0]);
    assert.deepEqual(await app.invoke("get_recents", { extra: 1 }), second);

    const stored = readFileSync(configFile(), "utf8");
    const recents = second.value.map(({ path, name, openedAt }) => ({ path, name, openedAt }));
    assert.equal(stored, JSON.stringify({ root, recents }, null, 2));
    assert.deepEqual(readdirSync(path.dirname(configFile())), ["workspace.json"]);

    assert.deepEqual(await app.invoke("list_tree", { root }), {
      ok: true,
      value: [
        { name: "Zeta", path: path.join(root, "Zeta"), isDir: true, children: [] },
        { name: "a.txt", path: path.join(root, "a.txt"), isDir: false, children: [] },
        { name: "Notas.MD", path: path.join(root, "Notas.MD"), isDir: false, children: [] },
      ],
    });
  });

  it("fails with the commands' messages", async () => {
    const missing = path.join(dir, "no-existe");
    assert.deepEqual(await app.invoke("list_tree", { root: missing }), {
      ok: false,
      error: `la carpeta raíz no existe: ${missing}`,
    });
    assert.deepEqual(await app.invoke("push_recent", {}), {
      ok: false,
      error: "command push_recent missing required key path",
    });
    assert.deepEqual(await app.invoke("convert_to_office", { html: "<p>x</p>", format: "pdf", target: "/tmp/x.pdf" }), {
      ok: false,
      error: "formato no soportado: pdf (usa doc, docx u odt)",
    });
  });
});
