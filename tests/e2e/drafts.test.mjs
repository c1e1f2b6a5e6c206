// Drafts in the real program: what is typed reaches an owner-only draft on
// disk, and the web view's process dying brings the page back with the
// unsaved documents restored from their drafts, each in its own group.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { programPid, webProcessPid } from "./lib/processes.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const MARK = "PLUMETA_FAULT_RUN";
const stateHome = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-drafts-state-"));
process.env.XDG_STATE_HOME = stateHome;
process.env[MARK] = `drafts-${process.pid}-${Date.now()}`;
const draftsRoot = path.join(stateHome, "dev.plumeta.studio", "drafts");

/** The layout record on disk (tabs, groups, modes), parsed, or null. */
function layoutOnDisk() {
  const found = draftsOnDisk().find((d) => path.basename(d.file) === "session.draft");
  return found ? { ino: fs.statSync(found.file).ino, ...JSON.parse(found.text.slice(found.text.indexOf("\n") + 1)) } : null;
}

/** Every draft file under the drafts folder: { file, text }. */
function draftsOnDisk() {
  const out = [];
  if (!fs.existsSync(draftsRoot)) return out;
  for (const session of fs.readdirSync(draftsRoot)) {
    const dir = path.join(draftsRoot, session);
    if (!fs.statSync(dir).isDirectory()) continue;
    for (const name of fs.readdirSync(dir)) {
      if (name.endsWith(".draft")) out.push({ file: path.join(dir, name), text: fs.readFileSync(path.join(dir, name), "utf8") });
    }
  }
  return out;
}

describe("drafts in the program", () => {
  let app;
  let layoutBefore = null;
  const editorText = () =>
    app.session.execute(`return [...document.querySelectorAll(".cm-content .cm-line")].map((l) => l.textContent).join("\\n");`);
  const keys = async (text) => {
    const actions = [];
    for (const value of text) actions.push({ type: "keyDown", value }, { type: "keyUp", value });
    await app.session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  };
  const ready = async () => {
    await waitFor(() => app.session.execute(`return document.documentElement.dataset.drafts === "ready"`), {
      what: "the drafts session",
      timeoutMs: 30000,
    });
  };
  const editorShown = () =>
    waitFor(() => app.session.execute(`return !!document.querySelector(".cm-content")`), { what: "the editor", timeoutMs: 10000 });

  before(async () => {
    app = await startPlumeta();
    await ready();
    await app.session.click(await app.session.find(".tab-row__new"));
    await editorShown();
  });
  after(async () => {
    await app?.stop();
    fs.rmSync(stateHome, { recursive: true, force: true });
  });

  it("writes what is typed to an owner-only draft within about a second", async () => {
    await app.session.click(await app.session.find(".cm-content"));
    await keys("texto que no se pierde");
    await waitFor(() => draftsOnDisk().some((d) => d.text.includes("texto que no se pierde")), {
      what: "the draft on disk",
      timeoutMs: 5000,
    });
    assert.equal(fs.statSync(draftsRoot).mode & 0o777, 0o700);
    for (const { file } of draftsOnDisk()) {
      assert.equal(fs.statSync(file).mode & 0o777, 0o600, file);
      assert.equal(fs.statSync(path.dirname(file)).mode & 0o777, 0o700);
    }
  });

  it("records a second group with its own unsaved document and view mode", async () => {
    // Ctrl+D: a second group, focused.
    const control = "\uE009";
    await app.session.request("POST", "/actions", {
      actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: control }, { type: "keyDown", value: "d" }, { type: "keyUp", value: "d" }, { type: "keyUp", value: control }] }],
    });
    await waitFor(() => app.session.execute(`return document.querySelectorAll(".tab-strip__section").length === 2`), {
      what: "the second group",
    });
    await app.session.click(await app.session.find(".tab-row__new"));
    await waitFor(() => app.session.execute(`return document.querySelectorAll(".cm-content").length === 2`), {
      what: "the second editor",
    });
    await app.session.execute(`const all = document.querySelectorAll(".cm-content"); all[all.length - 1].focus();`);
    await keys("segundo grupo");
    await waitFor(
      () => {
        const layout = layoutOnDisk();
        const both = layout?.groups.length === 2 && layout.groups.every((g) => g.tabs.length === 1 && "draft" in g.tabs[0]);
        return both && draftsOnDisk().some((d) => d.text.includes("segundo grupo"));
      },
      { what: "the layout of both groups on disk", timeoutMs: 10000 },
    );
  });

  it("brings the unsaved document back after the web view's process dies", async () => {
    const program = programPid(MARK, process.env[MARK]);
    assert.ok(program, "the program's process");
    const web = webProcessPid(program);
    assert.ok(web, "the web process");
    const before = draftsOnDisk().find((d) => d.text.includes("texto que no se pierde"));
    const inode = fs.statSync(before.file).ino;
    layoutBefore = layoutOnDisk();
    process.kill(web, "SIGKILL");
    // The host loads the page again in a new web process; the page restores
    // the document from its draft and, keeping it, writes the draft anew.
    // (The automation session dies with the old web process, so the disk is
    // what shows it.)
    await waitFor(() => webProcessPid(program) !== undefined && webProcessPid(program) !== web, {
      what: "a new web process",
      timeoutMs: 30000,
    });
    await waitFor(
      () => {
        const now = draftsOnDisk().find((d) => d.file === before.file);
        return now !== undefined && fs.statSync(now.file).ino !== inode && now.text.includes("texto que no se pierde");
      },
      { what: "the draft written again by the restored page", timeoutMs: 30000 },
    );
    assert.equal(programPid(MARK, process.env[MARK]), program, "the program itself kept running");
  });

  it("puts each restored document back in its own group, with the group's view mode and focus", async () => {
    // Written anew by the restored page: the layout it rebuilt.
    const drafted = (text) => path.basename(draftsOnDisk().find((d) => d.text.includes(text)).file, ".draft");
    const first = drafted("texto que no se pierde");
    const second = drafted("segundo grupo");
    await waitFor(() => layoutOnDisk()?.ino !== layoutBefore.ino, { what: "the layout written again", timeoutMs: 30000 });
    const { ino, ...layout } = layoutOnDisk();
    const { ino: _, ...before } = layoutBefore;
    assert.deepEqual(layout, before);
    assert.deepEqual(
      layout.groups.map((g) => g.tabs),
      [[{ draft: first }], [{ draft: second }]],
    );
  });
});
