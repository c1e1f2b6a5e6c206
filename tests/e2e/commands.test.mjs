// Keyboard shortcuts and native menu choices in the real window, with real
// key presses through the X server: each runs its action exactly once (the
// test build's action log names every action the page runs), with the
// effect the user expects, and the editor keeps its own keys.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { TITLE, startPlumeta } from "./lib/plumeta.mjs";
import { waitFor } from "./lib/webdriver.mjs";

function xdotool(...args) {
  return execFileSync("xdotool", args, { encoding: "utf8" }).trim();
}

// Notes, in the page, every key press that reaches the window.
const KEY_RECORDER = `
  window.__keys = [];
  window.addEventListener("keydown", (e) => {
    if (!["Control", "Shift", "Alt"].includes(e.key)) window.__keys.push(e.key);
  }, true);
  return Array.isArray(window.__PLUMETA_ACTION_LOG__);`;

// What the window shows, as the tests compare it.
const VIEW = `
  const main = document.querySelector(".main-column");
  const zoomField = document.querySelector(".status-bar__zoom");
  const scroll = document.querySelector(".preview-pane__scroll");
  const groups = [...document.querySelectorAll(".editor-group")];
  return {
    tabs: document.querySelectorAll(".tab-strip .tab").length,
    groups: groups.length,
    shown: groups.map((g) => g.querySelector(".cm-content") ? "doc" : "empty"),
    focused: groups.findIndex((g) => g.hasAttribute("data-focused")) + 1,
    mainLeft: main ? Math.round(main.getBoundingClientRect().left) : null,
    zoomField: zoomField ? zoomField.textContent.trim() : null,
    dataZoom: scroll ? scroll.getAttribute("data-zoom") : "no preview",
    text: [...(document.querySelector(".editor-group[data-focused] .cm-content")?.querySelectorAll(".cm-line") ?? [])]
      .map((l) => l.textContent).join("\\n"),
  };`;

describe("shortcuts and menu choices", () => {
  let app;
  let windowId;

  const view = () => app.session.execute(VIEW);

  /** Waits until the window shows what `probe` (given the view) accepts; returns that view. */
  async function until(what, probe) {
    let last;
    try {
      return await waitFor(async () => {
        last = await view();
        return probe(last) ? last : null;
      }, { what, timeoutMs: 20000 });
    } catch (error) {
      throw new Error(`${error.message}; the window showed ${JSON.stringify(last)}`);
    }
  }

  async function takeLog() {
    return app.session.execute(`const r = { actions: window.__PLUMETA_ACTION_LOG__.splice(0), keys: window.__keys.splice(0) };
      return r;`);
  }

  async function dialogs() {
    const reply = await app.invoke("test:dialog_log", { clear: true });
    assert.equal(reply.ok, true);
    return reply.value;
  }

  /** One real key press; resolves once the page has seen it (the window's listeners have run by then). */
  async function press(combination) {
    const before = await app.session.execute("return window.__keys.length");
    xdotool("key", combination);
    await waitFor(() => app.session.execute("return window.__keys.length > arguments[0]", [before]), {
      what: `${combination} to reach the page`,
    });
  }

  // Clicks the middle of the page element `css` with the real mouse.
  async function clickElement(css) {
    const { x, y, chromeX, chromeY } = await app.session.execute(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect();
       return { x: r.x + r.width / 2, y: r.y + Math.min(r.height / 2, 20),
                chromeX: window.outerWidth - window.innerWidth, chromeY: window.outerHeight - window.innerHeight };`,
      [css],
    );
    // The X server may deliver the click after key presses sent later: wait
    // until the page has seen it, so the keys that follow go where it put the focus.
    await app.session.execute(`window.__clicked = false;
      window.addEventListener("mouseup", () => { window.__clicked = true; }, { capture: true, once: true });`);
    xdotool("mousemove", "--window", windowId, String(Math.round(x + chromeX)), String(Math.round(y + chromeY)));
    xdotool("click", "1");
    await waitFor(() => app.session.execute("return window.__clicked === true"), { what: "the click" });
  }

  // Opens the menu bar with F10, moves `right` menus along, then `down` items, and chooses.
  async function choose(right, down) {
    const keys = ["F10", ...Array(right).fill("Right"), ...Array(down).fill("Down"), "Return"];
    xdotool("key", "--delay", "120", ...keys);
  }

  before(async () => {
    app = await startPlumeta();
    windowId = await waitFor(() => xdotool("search", "--onlyvisible", "--name", TITLE).split("\n")[0], {
      what: "the window on the X server",
    });
    await waitFor(() => app.session.execute(`return !!document.querySelector(".status-bar")`), { what: "the shell" });
    assert.equal(await app.session.execute(KEY_RECORDER), true, "the test build keeps an action log");
    await clickElement(".status-bar");
    await takeLog();
    await dialogs();
  });
  after(() => app?.stop());

  // Each row: the combination pressed, the action it must run once (or none),
  // and what the window shows afterwards.
  const SHORTCUTS = [
    ["ctrl+n", "new", "a tab", (v) => v.tabs === 1 && v.shown[0] === "doc"],
    ["ctrl+shift+n", "new", "a second tab (Shift is not looked at)", (v) => v.tabs === 2],
    ["click", ".editor-group[data-focused] .cm-content"],
    ["ctrl+b", "bold", "bold markers in the editor", (v) => v.text === "**texto**"],
    // The editor first selects the enclosing syntax node, then the selection becomes italic.
    ["ctrl+i", "italic", "more markers", (v) => v.text.includes("texto") && (v.text.match(/\*/g) ?? []).length > 4],
    ["ctrl+s", "save"],
    ["ctrl+shift+s", "save"],
    ["ctrl+alt+s", null],
    ["ctrl+o", "open"],
    ["ctrl+e", "export"],
    ["ctrl+equal", "zoom-in", "zoom 110", (v) => v.zoomField === "110%" && v.dataZoom === "110"],
    ["ctrl+plus", "zoom-in", "zoom 125", (v) => v.zoomField === "125%" && v.dataZoom === "125"],
    ["ctrl+KP_Add", "zoom-in", "zoom 150", (v) => v.zoomField === "150%" && v.dataZoom === "150"],
    ["ctrl+minus", "zoom-out", "zoom 125", (v) => v.zoomField === "125%" && v.dataZoom === "125"],
    ["ctrl+KP_Subtract", "zoom-out", "zoom 110", (v) => v.zoomField === "110%" && v.dataZoom === "110"],
    ["ctrl+0", "zoom-reset", "zoom 100", (v) => v.zoomField === null && v.dataZoom === null],
    ["ctrl+backslash", "sidebar", "the explorer hidden", (v) => v.mainLeft === 56],
    ["ctrl+backslash", "sidebar", "the explorer shown", (v) => v.mainLeft === 56 + 256],
    ["ctrl+n", "new", "a clean third tab", (v) => v.tabs === 3],
    ["ctrl+w", "close", "it closed", (v) => v.tabs === 2],
    ["ctrl+d", "split", "two groups, the new one empty and focused", (v) => v.groups === 2 && v.focused === 2 && v.shown[1] === "empty"],
    ["ctrl+w", "close", "nothing closed from the empty focused group", (v) => v.tabs === 2 && v.groups === 2],
    ["ctrl+n", "new", "each group showing its own document", (v) => v.groups === 2 && v.tabs === 3 && v.shown.join() === "doc,doc"],
    ["ctrl+comma", "settings"],
  ];

  it("every shortcut runs its action once, and Control with Alt runs none", async () => {
    for (const [combination, action, what, probe] of SHORTCUTS) {
      if (combination === "click") {
        await clickElement(action);
        await takeLog();
        continue;
      }
      await press(combination);
      if (probe) await until(`${combination}: ${what}`, probe);
      // At most one dialog for one press (once the file workflows ask for one).
      assert.ok((await dialogs()).length <= 1, `${combination} asked more than once`);
      const { actions, keys } = await takeLog();
      assert.deepEqual(actions, action ? [`key:${action}`] : [], combination);
      assert.equal(keys.length, 1, `${combination} reached the page ${keys.length} times`);
    }
    await press("Escape");
    await takeLog();
  });

  it("every menu choice runs its action once", async () => {
    // Down counts skip separators (see the menu's layout): Archivo 1–6, Editar's
    // Negrita and Cursiva 7 and 8, Ver 1–5.
    await clickElement(".editor-group[data-focused] .cm-content");
    await takeLog();
    const CHOICES = [
      [2, 5, "sidebar", "the explorer hidden", (v) => v.mainLeft === 56],
      [2, 5, "sidebar", "the explorer shown", (v) => v.mainLeft === 56 + 256],
      [2, 2, "zoom-in", "zoom 110", (v) => v.zoomField === "110%"],
      [2, 3, "zoom-out", "zoom 100", (v) => v.zoomField === null],
      [2, 2, "zoom-in", "zoom 110", (v) => v.zoomField === "110%"],
      [2, 4, "zoom-reset", "zoom 100", (v) => v.zoomField === null],
      [0, 1, "new", "a fourth tab", (v) => v.tabs === 4],
      [1, 7, "bold", "bold markers in the focused editor", (v) => v.text === "**texto**"],
      [1, 8, "italic", "italic markers inside them", (v) => v.text === "***texto***"],
      [0, 1, "new", "a fifth tab", (v) => v.tabs === 5],
      [0, 4, "close", "it closed", (v) => v.tabs === 4],
      [0, 3, "save"],
      [0, 2, "open"],
      [0, 5, "export"],
      [2, 1, "split"],
      [0, 6, "settings"],
    ];
    for (const [right, down, action, what, probe] of CHOICES) {
      await choose(right, down);
      if (probe) await until(`${action}: ${what}`, probe);
      else await waitFor(() => app.session.execute("return window.__PLUMETA_ACTION_LOG__.length > 0"), { what: action });
      // A round trip through the host lets any second delivery arrive first.
      assert.ok((await dialogs()).length <= 1, `${action} asked more than once`);
      const { actions, keys } = await takeLog();
      assert.deepEqual(actions, [`menu:${action}`], action);
      assert.deepEqual(keys, [], `${action} also reached the page as a key press`);
    }
    await press("Escape");
  });

  it("leaves undo, redo, the clipboard and select-all to the editor", async () => {
    await clickElement(".editor-group[data-focused] .cm-content");
    await press("ctrl+a");
    await press("Delete");
    await until("an empty editor", (v) => v.text === "");
    await sleep(700); // past the editor's grouping of adjacent changes into one undo step
    xdotool("type", "--delay", "40", "hola");
    await until("the typed text", (v) => v.text === "hola");
    await takeLog();
    // However the typing was grouped into undo steps, undo takes back its end.
    const undone = (text) => text !== "hola" && "hola".startsWith(text);
    const STEPS = [
      ["ctrl+z", undone],
      ["ctrl+shift+z", "hola"],
      ["ctrl+z", undone],
      ["ctrl+y", "hola"],
      ["ctrl+a", null],
      ["ctrl+x", ""],
      ["ctrl+v", "hola"],
      ["ctrl+v", "holahola"],
      ["ctrl+a", null],
      ["ctrl+c", "holahola"],
      ["End", null],
      ["ctrl+v", "holaholaholahola"],
    ];
    for (const [combination, text] of STEPS) {
      await press(combination);
      if (text === null) continue;
      const accepts = typeof text === "function" ? text : (t) => t === text;
      await until(`${combination} → ${typeof text === "function" ? "undone" : JSON.stringify(text)}`, (v) => accepts(v.text));
    }
    assert.deepEqual((await takeLog()).actions, []);
  });
});
