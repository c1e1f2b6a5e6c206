// Office conversion inside the running program, with a stand-in "textutil"
// first on the search path the program inherits.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";

describe("Office conversion in the program", () => {
  let app;
  let dir;
  const saved = {};

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-office-"));
    for (const sub of ["bin", "tmp", "out"]) mkdirSync(path.join(dir, sub));
    writeFileSync(
      path.join(dir, "bin", "textutil"),
      '#!/bin/sh\ncase "$4" in *falla*) echo "  no se admite este documento" >&2; exit 1;;\n' +
        '  *lento*) while [ ! -e "$4.sigue" ]; do sleep 0.05; done;; esac\ncp "$5" "$4"\n',
    );
    chmodSync(path.join(dir, "bin", "textutil"), 0o755);
    for (const name of ["PATH", "TMPDIR"]) saved[name] = process.env[name];
    // The driver, and so the program it starts, inherits this environment.
    process.env.PATH = `${path.join(dir, "bin")}:${process.env.PATH}`;
    process.env.TMPDIR = path.join(dir, "tmp");
    app = await startPlumeta();
  });
  after(async () => {
    await app?.stop();
    for (const [name, value] of Object.entries(saved)) {
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
    }
    rmSync(dir, { recursive: true, force: true });
  });

  it("answers the target as sent and leaves no temporary file", async () => {
    const target = path.join(dir, "out", "informe.docx");
    const html = "<h1>Informe</h1><p>ñ</p>";
    assert.deepEqual(await app.invoke("convert_to_office", { html, format: "docx", target }), {
      ok: true,
      value: target,
    });
    assert.equal(readFileSync(target, "utf8"), html);
    assert.deepEqual(readdirSync(path.join(dir, "tmp")), []);
  });

  it("keeps answering other requests while the converter runs", async () => {
    const target = path.join(dir, "out", "lento.docx");
    // The stand-in waits until it is told to go on.
    const conversion = app.invoke("convert_to_office", { html: "<p>espera</p>", format: "docx", target });
    assert.deepEqual(await app.invoke("path:join", { paths: ["a", "b"] }), { ok: true, value: "a/b" });
    assert.equal((await app.invoke("get_recents")).ok, true);
    assert.equal(await app.session.title(), "Plumeta — Markdown Studio");
    assert.ok(!existsSync(target), "the conversion is still waiting");
    writeFileSync(`${target}.sigue`, "");
    assert.deepEqual(await conversion, { ok: true, value: target });
    assert.equal(readFileSync(target, "utf8"), "<p>espera</p>");
    assert.deepEqual(readdirSync(path.join(dir, "tmp")), []);
  });

  it("reports the converter's complaint", async () => {
    const target = path.join(dir, "out", "falla.odt");
    assert.deepEqual(await app.invoke("convert_to_office", { html: "<p>x</p>", format: "odt", target }), {
      ok: false,
      error: "no se pudo convertir a odt: no se admite este documento",
    });
    assert.deepEqual(readdirSync(path.join(dir, "tmp")), []);
  });
});
