import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { programPath, repoRoot, TITLE } from "./lib/plumeta.mjs";

const closeWindow = path.join(repoRoot, "tests/e2e/out/close_window");
const x = (tool, args) => execFileSync(tool, args, { encoding: "utf8", timeout: 30000 });

// The program started by hand, as a user starts it, with the native window
// inspected through the X server.
describe("the window", () => {
  let dir;
  let child;
  let exited;
  let windowId;

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-window-"));
    child = spawn(programPath, ["README.md"], { cwd: dir, stdio: "ignore" });
    exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
    windowId = x("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${TITLE}$`]).trim().split("\n")[0];
  });

  after(() => {
    if (child.exitCode === null) child.kill("SIGKILL");
    rmSync(dir, { recursive: true, force: true });
  });

  it("is titled, 1400 × 900, and may not be made smaller than 960 × 600", () => {
    assert.equal(x("xdotool", ["getwindowname", windowId]).trim(), TITLE);
    assert.match(x("xdotool", ["getwindowgeometry", windowId]), /Geometry: 1400x900/);
    const hints = x("xprop", ["-id", windowId, "WM_NORMAL_HINTS"]);
    assert.match(hints, /program specified minimum size: 960 by 600/);
    assert.doesNotMatch(hints, /maximum size/);
  });

  it("ends the program with status 0 when closed", async () => {
    x(closeWindow, [windowId]);
    const result = await Promise.race([exited, sleep(15000).then(() => "still running")]);
    assert.deepEqual(result, { code: 0, signal: null });
  });
});
