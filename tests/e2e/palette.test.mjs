// The command palette and the preferences in the real program: real key
// presses through the web view, a workspace folder on disk, and the theme
// choice kept across a restart.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startPlumeta } from "./lib/plumeta.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const CONTROL = "\uE009";
const ENTER = "\uE007";

/** Presses `key` with the modifiers held, as real key events through WebDriver. */
async function press(session, key, modifiers = []) {
  const down = modifiers.map((value) => ({ type: "keyDown", value }));
  const up = modifiers.map((value) => ({ type: "keyUp", value }));
  await session.request("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [...down, { type: "keyDown", value: key }, { type: "keyUp", value: key }, ...up],
      },
    ],
  });
  await session.request("DELETE", "/actions");
}

async function type(session, text) {
  for (const ch of text) await press(session, ch);
}

const PALETTE_VALUES = `
  const dialog = [...document.querySelectorAll('[role="dialog"]')].find((d) => d.querySelector('[role="listbox"]'));
  return dialog ? [...dialog.querySelectorAll('[role="option"]')].map((o) => o.getAttribute("data-value")) : null;`;

const PREFERENCES_OPEN = `
  return [...document.querySelectorAll('[role="dialog"]')].some((d) => d.querySelector('[data-panel]'));`;

/** What the page shows now: the theme class, the body's and the dialog's backgrounds. */
const PAINT = `
  const dialog = document.querySelector('[role="dialog"]');
  return {
    dark: document.documentElement.classList.contains("dark"),
    body: getComputedStyle(document.body).backgroundColor,
    dialog: dialog ? getComputedStyle(dialog).backgroundColor : null,
  };`;

const ACTIONS = ["open", "new", "workspace-search", "theme", "zoom-in", "zoom-out", "zoom-reset", "outline"].map((id) => `action:${id}`);

describe("command palette and preferences", () => {
  let app;
  let dir;
  let root;
  const saved = {};

  const startWithWorkspace = () => startPlumeta();

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), "plumeta-palette-"));
    root = path.join(dir, "Notas");
    mkdirSync(path.join(root, "diario"), { recursive: true });
    writeFileSync(path.join(root, "LEEME.md"), "# Léeme\n");
    writeFileSync(path.join(root, "plan.md"), "# Plan\n");
    writeFileSync(path.join(root, "diario", "enero.md"), "# Enero\n\nUn día cualquiera.\n");
    // Its own configuration (with the workspace root) and its own web storage.
    for (const name of ["XDG_CONFIG_HOME", "XDG_DATA_HOME"]) saved[name] = process.env[name];
    process.env.XDG_CONFIG_HOME = path.join(dir, "config");
    process.env.XDG_DATA_HOME = path.join(dir, "data");
    mkdirSync(path.join(dir, "config", "dev.plumeta.studio"), { recursive: true });
    writeFileSync(
      path.join(dir, "config", "dev.plumeta.studio", "workspace.json"),
      JSON.stringify({ root, recents: [] }, null, 2),
    );
    app = await startWithWorkspace();
  });

  after(async () => {
    await app?.stop();
    for (const [name, value] of Object.entries(saved)) {
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
    }
    rmSync(dir, { recursive: true, force: true });
  });

  it("Ctrl+K opens the palette; an action and a document are chosen with the keyboard", async () => {
    const s = app.session;
    await waitFor(async () => (await s.execute(`return document.getElementById("root").childElementCount > 0`)), {
      what: "the root view",
    });
    await press(s, "k", [CONTROL]);
    await waitFor(async () => (await s.execute(PALETTE_VALUES)) !== null, { what: "the palette" });
    assert.equal(
      await s.execute(`return document.activeElement && document.activeElement.getAttribute("role")`),
      "combobox",
    );
    // "Nuevo documento", typed for and chosen with Enter.
    await type(s, "zzz");
    await waitFor(async () => JSON.stringify(await s.execute(PALETTE_VALUES)) === JSON.stringify(ACTIONS), {
      what: "only the actions",
    });
    await press(s, "\uE015"); // ArrowDown
    await press(s, ENTER);
    await waitFor(async () => (await s.execute(PALETTE_VALUES)) === null, { what: "the palette to close" });
    await waitFor(async () => (await s.execute(`return document.body.innerText.includes("Sin título.md")`)), {
      what: "a new untitled document",
    });

    // Opening again: the query is empty and the untitled document is listed; "sin" finds it.
    await press(s, "k", [CONTROL]);
    const again = await waitFor(() => s.execute(PALETTE_VALUES), { what: "the palette again" });
    assert.ok(again[0].startsWith("doc:"), JSON.stringify(again));
    assert.equal(await s.execute(`return document.activeElement.value`), "");
    await type(s, "SIN");
    await waitFor(async () => (await s.execute(PALETTE_VALUES)).filter((v) => v.startsWith("doc:")).length === 1, {
      what: "the untitled document under 'sin'",
    });
    if (process.env.PLUMETA_SHOTS) {
      writeFileSync(path.join(process.env.PLUMETA_SHOTS, "palette-program.png"), await s.screenshot());
    }
    await press(s, "k", [CONTROL]);
    await waitFor(async () => (await s.execute(PALETTE_VALUES)) === null, { what: "the palette to close" });
  });

  it("lists the workspace files; typing filters and Enter opens one", async () => {
    const s = app.session;
    await press(s, "k", [CONTROL]);
    const all = [
      `file:${path.join(root, "diario", "enero.md")}`,
      `file:${path.join(root, "LEEME.md")}`,
      `file:${path.join(root, "plan.md")}`,
    ];
    // The tree arrives after start-up; the open palette follows it.
    const listed = await waitFor(
      async () => {
        const values = await s.execute(PALETTE_VALUES);
        return values && all.every((v) => values.includes(v)) ? values : null;
      },
      { what: "the workspace files in the palette" },
    );
    assert.deepEqual(listed.slice(-ACTIONS.length), ACTIONS);
    await type(s, "ENERO");
    await waitFor(
      async () => JSON.stringify(await s.execute(PALETTE_VALUES)) === JSON.stringify([all[0], ...ACTIONS]),
      { what: "the list filtered to one file" },
    );
    await press(s, ENTER);
    const opened = `Abierto: ${path.join(root, "diario", "enero.md")}`;
    await waitFor(async () => (await s.execute(`return document.body.innerText.includes(arguments[0])`, [opened])), {
      what: `the status "${opened}"`,
    });
    assert.equal(await s.execute(PALETTE_VALUES), null, "the palette closed");
    // Opening again: the open file is listed as a document, no longer as a file.
    await press(s, "k", [CONTROL]);
    const again = await waitFor(() => s.execute(PALETTE_VALUES), { what: "the palette again" });
    assert.ok(!again.includes(all[0]));
    assert.equal(again.filter((v) => v.startsWith("file:")).length, 2);
    await press(s, "k", [CONTROL]);
    await waitFor(async () => (await s.execute(PALETTE_VALUES)) === null, { what: "the palette to close" });
  });

  it("Ctrl+N, Ctrl+J and Ctrl+P move the palette's highlight and reach nothing behind it", async () => {
    const s = app.session;
    const HIGHLIGHT = `const o = document.querySelector('[role="option"][aria-selected="true"]');
      return o ? o.getAttribute("data-value") : null;`;
    const DOC_COUNT = `return document.querySelectorAll('[data-value^="doc:"]').length;`;
    await press(s, "k", [CONTROL]);
    const values = await waitFor(() => s.execute(PALETTE_VALUES), { what: "the palette" });
    const docs = await s.execute(DOC_COUNT);
    await s.execute("window.__PLUMETA_ACTION_LOG__.splice(0)");
    const steps = [
      ["n", values[1]],
      ["n", values[2]],
      ["p", values[1]],
      ["j", values[2]],
    ];
    for (const [key, expected] of steps) {
      await press(s, key, [CONTROL]);
      await waitFor(async () => (await s.execute(HIGHLIGHT)) === expected, { what: `Ctrl+${key} to ${expected}` });
    }
    assert.deepEqual(await s.execute("return window.__PLUMETA_ACTION_LOG__.splice(0)"), []);
    // Closing and opening again: still the same documents, no stray untitled one.
    await press(s, "\uE00C"); // Escape
    await waitFor(async () => (await s.execute(PALETTE_VALUES)) === null, { what: "the palette to close" });
    await press(s, "k", [CONTROL]);
    await waitFor(async () => (await s.execute(PALETTE_VALUES)) !== null, { what: "the palette again" });
    assert.equal(await s.execute(DOC_COUNT), docs);
    await press(s, "k", [CONTROL]);
    await waitFor(async () => (await s.execute(PALETTE_VALUES)) === null, { what: "the palette to close" });
  });

  it("Ctrl+, opens the preferences; Oscuro darkens the whole window at once, Claro lightens it", async () => {
    const s = app.session;
    await press(s, ",", [CONTROL]);
    await waitFor(() => s.execute(PREFERENCES_OPEN), { what: "the preferences" });

    const chooseTheme = async (label) => {
      await s.click(await s.find('[role="dialog"] [aria-label="Tema"]'));
      const option = await waitFor(
        () =>
          s.execute(
            `const o = [...document.querySelectorAll('[role="option"]')].find((x) => x.textContent === arguments[0]);
             if (!o) return null;
             o.setAttribute("data-e2e-pick", "1");
             return true;`,
            [label],
          ),
        { what: `the option ${label}` },
      );
      assert.ok(option);
      await s.click(await s.find('[data-e2e-pick="1"]'));
      // Read in the same task as the click's aftermath: no frame may pass with
      // a half-changed window.
      return s.execute(PAINT);
    };

    const light = await chooseTheme("Claro");
    assert.deepEqual(light, { dark: false, body: "rgb(246, 248, 244)", dialog: "rgb(255, 255, 255)" });
    if (process.env.PLUMETA_SHOTS) {
      writeFileSync(path.join(process.env.PLUMETA_SHOTS, "preferences-program-light.png"), await s.screenshot());
    }
    const dark = await chooseTheme("Oscuro");
    assert.deepEqual(dark, { dark: true, body: "rgb(12, 15, 16)", dialog: "rgb(21, 27, 27)" });
    assert.equal(await s.execute(PREFERENCES_OPEN), true, "the dialog is still open");
    assert.equal(await s.execute(`return document.querySelector('[aria-label="Tema"]').textContent`), "Oscuro");
    if (process.env.PLUMETA_SHOTS) {
      writeFileSync(path.join(process.env.PLUMETA_SHOTS, "preferences-program-dark.png"), await s.screenshot());
    }
    assert.equal(
      await s.execute(`return JSON.parse(localStorage.getItem("plumeta-settings")).themeMode`),
      "dark",
    );
  });

  it("keeps the chosen theme across a restart", async () => {
    // WebKit commits local storage to disk shortly after a change, not at once.
    await sleep(2000);
    await app.stop();
    app = await startWithWorkspace();
    const s = app.session;
    await waitFor(async () => (await s.execute(`return document.getElementById("root").childElementCount > 0`)), {
      what: "the root view",
    });
    assert.equal((await s.execute(PAINT)).dark, true);
    await press(s, ",", [CONTROL]);
    await waitFor(() => s.execute(PREFERENCES_OPEN), { what: "the preferences after the restart" });
    assert.equal(await s.execute(`return document.querySelector('[aria-label="Tema"]').textContent`), "Oscuro");
  });
});
