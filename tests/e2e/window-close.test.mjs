// Closing the window with unsaved work: the program asks first. "Cancelar"
// keeps the window and the text; closing without saving ends the program with
// status 0. After a restart, the recent files (workspace.json) and a
// preference changed just before closing are still there.
//
// The program is started through a small wrapper that records its exit
// status, since WebKitWebDriver is its parent.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { programPath, repoRoot, startPlumeta } from "./lib/plumeta.mjs";
import { findWindow, ui, xdotool } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const closeWindow = path.join(repoRoot, "tests/e2e/out/close_window");

describe("closing the window", () => {
  let dir;
  let wrapper;
  let statusFile;
  let first;
  let second;
  let page;
  let windowId;
  let file;

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-close-"));
    statusFile = path.join(dir, "status");
    wrapper = path.join(dir, "plumeta-wrapper.sh");
    writeFileSync(wrapper, `#!/bin/sh\n"${programPath}" "$@"\necho $? > "${statusFile}"\n`);
    chmodSync(wrapper, 0o755);
    file = path.join(dir, "carta.md");
    writeFileSync(file, "Querida Ana:\n");
    first = await startPlumeta({ binary: wrapper });
    windowId = await findWindow();
    page = ui(first, windowId);
    await page.waitFor(() => page.js(`return !!document.querySelector(".explorer")`), "the explorer");
  });

  after(async () => {
    await first?.stop();
    await second?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it("asks when a document has unsaved changes; «Cancelar» keeps the window and the text", async () => {
    await first.invoke("test:dialog_script", { answers: [file] });
    await page.click(".header__open");
    await page.waitFor(async () => (await page.editorText()) === "Querida Ana:\n", "the opened file");
    await page.click(".cm-content");
    await page.press("ctrl+End");
    await page.type("te escribo");
    await page.waitFor(async () => (await page.editorText()) === "Querida Ana:\nte escribo", "the typed text");
    assert.equal(await page.badge(), "Sin guardar");

    execFileSync(closeWindow, [windowId]);
    await page.waitFor(async () => (await page.dialogTitle()) === "¿Cerrar Plumeta sin guardar?", "the question");
    assert.match(
      await page.js(`return document.querySelector("[role=dialog]").textContent`),
      /Hay 1 documento con cambios sin guardar\./,
    );
    assert.equal(await page.js(`return document.activeElement.textContent`), "Cancelar");
    // Longer than the host waits for an answer: the question holds the window.
    await new Promise((resolve) => setTimeout(resolve, 4000));
    await page.click(".confirm-dialog__cancel");
    await page.waitFor(async () => (await page.dialogTitle()) === null, "the question to go");
    assert.equal(await page.editorText(), "Querida Ana:\nte escribo");
    assert.equal(existsSync(statusFile), false);
    assert.equal(xdotool("getwindowname", windowId), "Plumeta — Markdown Studio");
  });

  it("closing without saving ends the program with status 0, after a preference changed just before", async () => {
    execFileSync(closeWindow, [windowId]);
    await page.waitFor(async () => (await page.dialogTitle()) !== null, "the question");
    // A preference written right before the window closes.
    await page.js(`localStorage.setItem("plumeta-settings", JSON.stringify({ zoom: 125 }))`);
    await page.click(".confirm-dialog__confirm");
    await waitFor(() => existsSync(statusFile), { what: "the program to end", timeoutMs: 20000 });
    assert.equal(readFileSync(statusFile, "utf8").trim(), "0");
    assert.equal(readFileSync(file, "utf8"), "Querida Ana:\n");
  });

  it("after a restart the recent files and the preference are still there", async () => {
    await first.stop();
    first = null;
    second = await startPlumeta();
    const again = ui(second, await findWindow());
    await again.waitFor(
      async () => (await again.texts(".explorer-recents__row .explorer-recents__path")).includes(file),
      "the recent file after the restart",
    );
    assert.equal(await again.js(`return JSON.parse(localStorage.getItem("plumeta-settings")).zoom`), 125);
  });
});
