import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { programPath, startPlumeta, TITLE, UI_URL } from "./lib/plumeta.mjs";
import { setTimeout as sleep } from "node:timers/promises";
import { waitFor } from "./lib/webdriver.mjs";

describe("start-up", () => {
  let app;
  before(async () => {
    app = await startPlumeta();
  });
  after(() => app?.stop());

  it("loads the entry document from the embedded files", async () => {
    assert.equal(await app.session.title(), TITLE);
    assert.equal(await app.session.url(), UI_URL);
    const page = await app.session.execute(
      `return { lang: document.documentElement.lang, mounted: document.getElementById("root").childElementCount > 0 }`,
    );
    assert.deepEqual(page, { lang: "es", mounted: true });
  });

  it("answers stored files with their type and any other path with the entry document", async () => {
    const served = await app.session.executeAsync(`
      const done = arguments[0];
      const script = document.querySelector("script[type=module]").getAttribute("src");
      Promise.all([fetch(script), fetch("/no/such/page")]).then(async ([js, other]) => done({
        jsType: js.headers.get("content-type"), jsOk: js.ok,
        otherType: other.headers.get("content-type"), otherTitle: /<title>(.*)<\\/title>/.exec(await other.text())[1],
      }), (e) => done(String(e)));`);
    assert.deepEqual(served, { jsType: "text/javascript", jsOk: true, otherType: "text/html", otherTitle: TITLE });
  });
});

describe("restart", () => {
  it("keeps the page's local storage from one run to the next", async () => {
    const value = `kept-${process.pid}-${Date.now()}`;
    const first = await startPlumeta();
    try {
      await first.session.execute(`localStorage.setItem("plumeta-e2e-probe", arguments[0])`, [value]);
      // WebKit commits local storage to disk shortly after a change, not at once.
      await sleep(2000);
    } finally {
      await first.stop();
    }
    const second = await startPlumeta();
    try {
      assert.equal(await second.session.execute(`return localStorage.getItem("plumeta-e2e-probe")`), value);
    } finally {
      await second.stop();
    }
  });
});

describe("start-up elsewhere", () => {
  let dir;
  before(() => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-e2e-"));
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  it("loads its UI when started from another directory, with a file and an option as arguments", async () => {
    const copy = path.join(dir, "plumeta");
    copyFileSync(programPath, copy);
    const app = await startPlumeta({ binary: copy, cwd: dir, args: ["/etc/hostname", "--help"] });
    try {
      assert.equal(await app.session.title(), TITLE);
      assert.equal(await app.session.url(), UI_URL);
      await waitFor(() => app.session.execute(`return document.getElementById("root").childElementCount > 0`), {
        what: "the root view",
      });
    } finally {
      await app.stop();
    }
  });

  it("exits with 101 and says why when there is no display", () => {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(programPath, [], { env, cwd: dir, encoding: "utf8", timeout: 30000 });
    assert.equal(run.status, 101, run.stderr);
    const lines = run.stderr.split("\n");
    assert.ok(
      lines.some((line) => line.startsWith("error al ejecutar la aplicación Plumeta: ") && line.length > 42),
      run.stderr,
    );
  });
});
