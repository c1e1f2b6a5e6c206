import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { repoRoot } from "./lib/plumeta.mjs";

const release = path.resolve(repoRoot, process.env.PLUMETA_RELEASE_BIN ?? "build/plumeta");

// The automation seams, the recording opener and the scripted dialogs exist
// only in the test build.
describe("the release program", { skip: existsSync(release) ? false : `${release} is not built (make build)` }, () => {
  it("cannot be automated and has no test-only operations", () => {
    const imports = execFileSync("nm", ["-D", "--undefined-only", release], { encoding: "utf8" });
    assert.doesNotMatch(imports, /webkit_web_context_set_automation_allowed/);
    assert.match(imports, /webkit_web_view_new|g_object_new/); // a real program, not an empty file
    const text = execFileSync("strings", ["-n", "8", release], { encoding: "utf8", maxBuffer: 256 << 20 });
    for (const op of ["test:opener_log", "test:dialog_script", "test:emit", "PLUMETA_BENCH_FIRST_PAINT", "__PLUMETA_ACTION_LOG__ = [];"]) {
      assert.equal(text.includes(op), false, op);
    }
    assert.equal(text.includes("opener:open_path"), true);
  });
});
