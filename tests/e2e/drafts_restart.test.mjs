// A program killed with unsaved documents in two groups: started again, it
// puts every document back in its own group, with each group's tabs, shown
// tab and view mode, and the focus where it was.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startPlumeta } from "./lib/plumeta.mjs";
import { programPid } from "./lib/processes.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const MARK = "PLUMETA_FAULT_RUN";
const CONTROL = "\uE009";
const stateHome = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-restart-state-"));
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-restart-files-"));
const saved = path.join(dir, "guardado.md");
fs.writeFileSync(saved, "# Guardado\n");
process.env.XDG_STATE_HOME = stateHome;
process.env[MARK] = `restart-${process.pid}-${Date.now()}`;

function draftTexts() {
  const root = path.join(stateHome, "dev.plumeta.studio", "drafts");
  const out = [];
  for (const session of fs.existsSync(root) ? fs.readdirSync(root) : []) {
    const folder = path.join(root, session);
    if (!fs.statSync(folder).isDirectory()) continue;
    for (const name of fs.readdirSync(folder)) {
      if (name.endsWith(".draft")) out.push(fs.readFileSync(path.join(folder, name), "utf8"));
    }
  }
  return out;
}

describe("restored documents after the program is killed", () => {
  let app;
  const run = (script, args) => app.session.execute(script, args);
  const ready = () =>
    waitFor(() => run(`return document.documentElement.dataset.drafts === "ready"`), { what: "the drafts session", timeoutMs: 30000 });
  /** Each group as the user sees it: tabs (name, unsaved), shown tab, mode, focus, shown text. */
  const groupsShown = () =>
    run(`
      const sections = [...document.querySelectorAll(".tab-strip__section")];
      const panes = [...document.querySelectorAll(".editor-group")];
      return sections.map((section, i) => ({
        tabs: [...section.querySelectorAll(".tab")].map((t) => t.querySelector(".tab__name").textContent + (t.querySelector(".tab__dirty") ? " *" : "")),
        shown: section.querySelector(".tab[data-shown] .tab__name")?.textContent ?? null,
        mode: panes[i]?.querySelector(".view-mode-switch__button[aria-pressed=true]")?.dataset.mode ?? null,
        focused: section.dataset.focused === "true",
        text: [...(panes[i]?.querySelectorAll(".cm-content .cm-line") ?? [])].map((l) => l.textContent).join("\\n"),
      }));`);
  const chord = (...values) =>
    app.session.request("POST", "/actions", {
      actions: [
        {
          type: "key",
          id: "keyboard",
          actions: [...values.map((value) => ({ type: "keyDown", value })), ...[...values].reverse().map((value) => ({ type: "keyUp", value }))],
        },
      ],
    });
  const typeInto = (index, text) =>
    run(
      `const editors = document.querySelectorAll(".editor-group")[arguments[0]].querySelectorAll(".cm-content");
       const editor = editors[editors.length - 1];
       editor.focus();
       document.execCommand("insertText", false, arguments[1]);`,
      [index, text],
    );

  before(async () => {
    app = await startPlumeta({ args: [saved] });
    await ready();
  });
  after(async () => {
    await app?.stop();
    fs.rmSync(stateHome, { recursive: true, force: true });
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it("puts each document back in its own group", async () => {
    await waitFor(async () => (await groupsShown())[0]?.tabs.includes("guardado.md"), { what: "the saved file's tab" });
    // Group 1: the saved file, and a new document with text, in the editor alone.
    await app.session.click(await app.session.find(".tab-row__new"));
    await waitFor(async () => (await groupsShown())[0].tabs.length === 2, { what: "the new tab" });
    await typeInto(0, "primer grupo");
    await app.session.click(await app.session.find('.editor-group .view-mode-switch__button[data-mode="editor"]'));
    // Group 2, focused: another new document with text, and the saved file again.
    await chord(CONTROL, "d");
    await waitFor(async () => (await groupsShown()).length === 2, { what: "the second group" });
    await app.session.click(await app.session.find(".tab-row__new"));
    await waitFor(async () => (await groupsShown())[1].tabs.length === 1, { what: "the tab in the second group" });
    await typeInto(1, "segundo grupo");
    await waitFor(() => draftTexts().some((t) => t.includes("segundo grupo")) && draftTexts().some((t) => t.includes("primer grupo")), {
      what: "both drafts on disk",
    });

    const before = await groupsShown();
    assert.deepEqual(
      before.map(({ tabs, mode, focused }) => ({ tabs, mode, focused })),
      [
        { tabs: ["guardado.md", "Sin título.md *"], mode: "editor", focused: false },
        { tabs: ["Sin título.md *"], mode: "editor", focused: true },
      ],
    );
    // The layout is written soon after the groups change; give it that time, not more.
    await waitFor(() => draftTexts().some((t) => t.includes('"kind":"layout"') && t.includes('"id":"2"')), {
      what: "the layout of both groups on disk",
      timeoutMs: 2000,
    });

    const pid = programPid(MARK, process.env[MARK]);
    assert.ok(pid, "the program's process");
    process.kill(pid, "SIGKILL");
    await app.stop();

    app = await startPlumeta();
    await ready();
    await waitFor(async () => JSON.stringify(await groupsShown()) === JSON.stringify(before), {
      what: "the groups as they were",
      timeoutMs: 10000,
    }).catch(async (error) => {
      assert.deepEqual(await groupsShown(), before, String(error));
    });
    assert.equal(
      await run(`return document.querySelector('[role="status"]').textContent`),
      "Se recuperaron 2 documentos sin guardar de la sesión anterior",
    );
  });
});
