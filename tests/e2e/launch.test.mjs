import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { programPath, startPlumeta } from "./lib/plumeta.mjs";
import { waitFor } from "./lib/webdriver.mjs";

// Files given on the command line, and a second launch handing its files to
// the window that is already running.
describe("files opened from outside", () => {
  let dir;
  let app;
  const file = (name) => path.join(dir, name);
  const tabNames = () =>
    app.session.execute(
      `return [...document.querySelectorAll(".tab .tab__name")].map((name) => name.textContent.trim());`,
    );
  const statusText = () =>
    app.session.execute(`return document.querySelector('[role="status"]')?.textContent ?? "";`);

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-launch-"));
    writeFileSync(file("uno.md"), "# Uno\n");
    writeFileSync(file("dos.md"), "# Dos\n");
    writeFileSync(file("tres.md"), "# Tres\n");
    app = await startPlumeta({ args: [file("uno.md"), file("dos.md")] });
  });

  after(async () => {
    await app?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it("opens each file of the command line as a document", async () => {
    await waitFor(async () => {
      const names = await tabNames();
      return names.includes("uno.md") && names.includes("dos.md");
    }, { what: "both tabs" });
  });

  /** Starts the program a second time, as a file manager would, and answers its exit. */
  const launchAgain = (args) =>
    new Promise((resolve) => {
      const child = spawn(programPath, args, { cwd: dir, stdio: "ignore" });
      child.on("exit", (code, signal) => resolve({ code, signal }));
    });

  it("hands a second launch's file to the running window, and the second process ends with 0", async () => {
    assert.deepEqual(await launchAgain([file("tres.md")]), { code: 0, signal: null });
    await waitFor(async () => (await tabNames()).includes("tres.md"), { what: "the third tab" });
    assert.deepEqual(await tabNames(), ["uno.md", "dos.md", "tres.md"]);
  });

  it("reports a path that cannot be read and changes nothing else", async () => {
    const missing = file("no-existe.md");
    assert.deepEqual(await launchAgain([missing]), { code: 0, signal: null });
    await waitFor(async () => (await statusText()).startsWith("Error al abrir: "), { what: "the open error" });
    assert.match(await statusText(), /no-existe\.md/);
    assert.deepEqual(await tabNames(), ["uno.md", "dos.md", "tres.md"]);
  });
});
