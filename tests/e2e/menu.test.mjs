// The native menu bar, driven with real key presses and menu choices through
// the X server (xdotool), as a user would: which choices reach the page as
// "plumeta://menu" events, and how the keyboard shortcuts and the editing
// items reach the page and the source editor.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { TITLE, startPlumeta } from "./lib/plumeta.mjs";
import { waitFor } from "./lib/webdriver.mjs";

function xdotool(...args) {
  return execFileSync("xdotool", args, { encoding: "utf8" }).trim();
}

/** Real key presses, one combination after the other ("ctrl+s", "Down"). */
async function press(...combinations) {
  for (const combination of combinations) {
    xdotool("key", combination);
    await sleep(120);
  }
  await sleep(300);
}

// Records, in the page, the host's menu events and the key presses that reach
// the window. The UI's own event registry is kept out of the way so that a
// chosen item does not start its action while the test watches; with
// window.__swallowKeys set, key presses stop at the recorder as well.
const RECORDER = `
  window.__menuEvents = [];
  window.__keys = [];
  const recorder = { dispatch: (name, payload) => window.__menuEvents.push([name, payload]) };
  Object.defineProperty(window, "__PLUMETA_EVENTS__", { configurable: true, get: () => recorder, set: () => {} });
  window.addEventListener("keydown", (e) => {
    if (e.key !== "Control" && e.key !== "Shift") {
      window.__keys.push((e.ctrlKey ? "ctrl+" : "") + (e.shiftKey ? "shift+" : "") + e.key.toLowerCase());
      if (window.__swallowKeys) {
        e.preventDefault();
        e.stopImmediatePropagation();
      }
    }
  }, true);
`;

describe("native menu", () => {
  let app;
  let window;

  async function takeRecords() {
    return app.session.execute(`const r = { events: window.__menuEvents, keys: window.__keys };
      window.__menuEvents = []; window.__keys = []; return r;`);
  }

  async function editorText() {
    return app.session.execute(
      `return [...document.querySelectorAll(".cm-content .cm-line")].map((l) => l.textContent).join("\\n");`,
    );
  }

  // Clicks the middle of the page element `css` with the real mouse.
  async function clickElement(css) {
    const { x, y, chromeX, chromeY } = await app.session.execute(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect();
       return { x: r.x + r.width / 2, y: r.y + Math.min(r.height / 2, 20),
                chromeX: window.outerWidth - window.innerWidth, chromeY: window.outerHeight - window.innerHeight };`,
      [css],
    );
    xdotool("mousemove", "--window", window, String(Math.round(x + chromeX)), String(Math.round(y + chromeY)));
    xdotool("click", "1");
    await sleep(300);
  }

  // Opens the menu bar with F10, moves `right` menus along, then `down` items, and chooses.
  async function choose(right, down) {
    await press("F10", ...Array(right).fill("Right"), ...Array(down).fill("Down"), "Return");
  }

  before(async () => {
    app = await startPlumeta();
    window = await waitFor(() => xdotool("search", "--onlyvisible", "--name", TITLE).split("\n")[0], {
      what: "the window on the X server",
    });
    // The window starts without a document: open one with the tab row's "+".
    await app.session.click(await waitFor(() => app.session.find(".tab-row__new").catch(() => null), { what: "the new-document button" }));
    await waitFor(() => app.session.execute(`return !!document.querySelector(".cm-content")`), {
      what: "the source editor",
    });
    await app.session.execute(RECORDER);
    const listened = await app.invoke("event:listen", { event: "plumeta://menu" });
    assert.equal(listened.ok, true);
    await clickElement(".cm-content");
    await takeRecords();
  });
  after(async () => {
    await app?.stop();
  });

  it("has Archivo, Editar and Ver, and sends each custom item's identifier once", async () => {
    // Down counts skip separators: Guardar is the third item of Archivo,
    // Negrita the seventh of Editar, Alternar explorador the fifth of Ver,
    // and a fourth step to the right comes back to Archivo.
    const choices = [
      [0, 3, "plumeta:save"],
      [0, 1, "plumeta:new"],
      [0, 6, "plumeta:settings"],
      [1, 7, "plumeta:bold"],
      [1, 8, "plumeta:italic"],
      [2, 1, "plumeta:split"],
      [2, 5, "plumeta:sidebar"],
      [3, 2, "plumeta:open"],
    ];
    for (const [right, down, id] of choices) {
      await choose(right, down);
      assert.deepEqual(await takeRecords(), { events: [["plumeta://menu", id]], keys: [] }, id);
    }
  });

  it("lets every shortcut reach the page once and sends no menu event for it", async () => {
    const combos = ["ctrl+s", "ctrl+n", "ctrl+o", "ctrl+w", "ctrl+e", "ctrl+comma", "ctrl+b", "ctrl+i", "ctrl+d",
      "ctrl+equal", "ctrl+minus", "ctrl+0", "ctrl+backslash"];
    const expected = ["ctrl+s", "ctrl+n", "ctrl+o", "ctrl+w", "ctrl+e", "ctrl+,", "ctrl+b", "ctrl+i", "ctrl+d",
      "ctrl+=", "ctrl+-", "ctrl+0", "ctrl+\\"];
    await clickElement(".cm-content");
    await app.session.execute("window.__swallowKeys = true;");
    await takeRecords();
    try {
      for (let i = 0; i < combos.length; i++) {
        await press(combos[i]);
        assert.deepEqual(await takeRecords(), { events: [], keys: [expected[i]] }, combos[i]);
      }
    } finally {
      await app.session.execute("window.__swallowKeys = false;");
    }
  });

  it("leaves the editing keys to the page and its editor", async () => {
    await clickElement(".cm-content");
    await press("ctrl+a", "Delete");
    await takeRecords();
    await sleep(700); // past the editor's grouping of adjacent changes in one undo step
    xdotool("type", "--delay", "40", "hola");
    await waitFor(async () => (await editorText()) === "hola", { what: "the typed text in the editor" });
    await takeRecords();
    await press("ctrl+z");
    assert.equal(await editorText(), "", "the editor's own undo");
    await press("ctrl+shift+z");
    assert.equal(await editorText(), "hola", "the editor's own redo");
    await press("ctrl+z", "ctrl+y");
    assert.equal(await editorText(), "hola");
    await press("ctrl+a", "ctrl+x");
    assert.equal(await editorText(), "");
    await press("ctrl+v", "ctrl+v");
    assert.equal(await editorText(), "holahola");
    await press("ctrl+a", "ctrl+c", "End", "ctrl+v");
    assert.equal(await editorText(), "holaholaholahola");
    const { events, keys } = await takeRecords();
    assert.deepEqual(events, []);
    assert.deepEqual(keys, ["ctrl+z", "ctrl+shift+z", "ctrl+z", "ctrl+y", "ctrl+a", "ctrl+x", "ctrl+v", "ctrl+v",
      "ctrl+a", "ctrl+c", "end", "ctrl+v"]);
  });

  it("performs the editing items on the editor and sends nothing for them", async () => {
    await clickElement(".cm-content");
    await press("ctrl+a", "Delete");
    await sleep(700);
    xdotool("type", "--delay", "40", "abc");
    await sleep(700);
    await takeRecords();
    const DESHACER = 1, REHACER = 2, CORTAR = 3, COPIAR = 4, PEGAR = 5, SELECCIONAR_TODO = 6;
    await choose(1, DESHACER);
    assert.equal(await editorText(), "");
    await choose(1, REHACER);
    assert.equal(await editorText(), "abc");
    await choose(1, SELECCIONAR_TODO);
    await choose(1, COPIAR);
    assert.equal(await editorText(), "abc", "copying leaves the text");
    await press("End");
    await choose(1, PEGAR);
    assert.equal(await editorText(), "abcabc");
    await choose(1, SELECCIONAR_TODO);
    await choose(1, CORTAR);
    assert.equal(await editorText(), "");
    await choose(1, PEGAR);
    assert.equal(await editorText(), "abcabc");
    const { events } = await takeRecords();
    assert.deepEqual(events, [], "standard items are not forwarded");
  });
});
