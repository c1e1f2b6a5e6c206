// Using the UI as a person does: real clicks and key presses through the X
// server (xdotool) on the program's window, and reads of what the page shows.

import { execFileSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { TITLE } from "./plumeta.mjs";
import { waitFor } from "./webdriver.mjs";

export function xdotool(...args) {
  return execFileSync("xdotool", args, { encoding: "utf8", timeout: 30000 }).trim();
}

/** The X id of the program's window, once it shows. */
export function findWindow() {
  return waitFor(() => xdotool("search", "--onlyvisible", "--name", `^${TITLE}$`).split("\n")[0], {
    what: "the window on the X server",
    timeoutMs: 20000,
  });
}

export function ui(app, windowId) {
  const session = app.session;
  const api = {
    /** Runs a script in the page. */
    js: (script, args = []) => session.execute(script, args),

    /** Real key presses, one combination after the other ("ctrl+s", "Escape"). */
    async press(...combinations) {
      for (const combination of combinations) {
        xdotool("key", "--clearmodifiers", combination);
        await sleep(60);
      }
    },

    async type(text) {
      xdotool("type", "--delay", "20", text);
    },

    /** Clicks with the real mouse the first element matching `css` whose text is `text` (when given). */
    async click(css, text) {
      const box = await waitFor(
        () =>
          session.execute(
            `const [css, text] = arguments;
             const el = [...document.querySelectorAll(css)].find((e) => text == null || e.textContent.trim() === text || e.title === text || e.getAttribute("aria-label") === text);
             if (!el) return null;
             const r = el.getBoundingClientRect();
             if (r.width === 0 || r.height === 0) return null;
             return { x: r.x + Math.min(r.width / 2, 40), y: r.y + r.height / 2,
                      chromeX: window.outerWidth - window.innerWidth, chromeY: window.outerHeight - window.innerHeight };`,
            [css, text ?? null],
          ),
        { what: `${css} ${text ?? ""} on the page` },
      );
      xdotool("mousemove", "--window", windowId, String(Math.round(box.x + box.chromeX)), String(Math.round(box.y + box.chromeY)));
      xdotool("click", "1");
      await sleep(100);
    },

    /** The texts of the elements matching `css`. */
    texts: (css) => session.execute(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim());`, [css]),

    editorText: () =>
      session.execute(`const c = document.querySelector(".cm-editor[data-focused-group] .cm-content, .cm-content");
        return c ? [...c.querySelectorAll(".cm-line")].map((l) => l.textContent).join("\\n") : null;`),

    status: () => session.execute(`const s = document.querySelector("[role=status]"); return s ? s.textContent : null;`),

    badge: () => session.execute(`const b = document.querySelector(".save-badge"); return b ? b.textContent.trim() : null;`),

    /** The open tabs' names, in order. */
    tabs: () => session.execute(`return [...document.querySelectorAll(".tab .tab__name")].map((e) => e.textContent);`),

    dialogTitle: () =>
      session.execute(`const d = document.querySelector("[role=dialog], [role=alertdialog]");
        if (!d) return null; const h = d.querySelector("h2"); return h ? h.textContent : d.textContent;`),

    waitFor: (probe, what) => waitFor(probe, { what, timeoutMs: 15000 }),
  };
  return api;
}

/**
 * Pastes `text` into the editor in one piece, so that the editor's list
 * continuation and bracket closing do not rewrite it as typing would.
 */
export function pasteIntoEditor(session, text, { replaceAll = false } = {}) {
  return session.execute(
    `const [text, replaceAll] = arguments;
     const data = new DataTransfer();
     data.setData("text/plain", text);
     const content = document.querySelector(".cm-content");
     content.focus();
     if (replaceAll) document.execCommand("selectAll");
     content.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));`,
    [text, replaceAll],
  );
}

/**
 * Presses key chords through the web view, one after the other: each chord's
 * keys go down in order and come up in reverse, as a person would press them.
 */
export function pressChords(session, ...chords) {
  const actions = [];
  for (const chord of chords) {
    const held = [...chord];
    for (const value of held) actions.push({ type: "keyDown", value });
    for (const value of held.reverse()) actions.push({ type: "keyUp", value });
  }
  return session.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
}

/**
 * The whole text of the first editor on the page, read from the editor's
 * state. Its DOM holds only what is in view: far parts of a long line and
 * lines out of view are left out, so reading `.cm-line` elements can miss
 * text. The editor's view hangs off its content element (`cmTile.root.view`
 * in this CodeMirror); a missing link fails loudly rather than reading less.
 */
export async function editorDocument(session) {
  const text = await session.execute(
    `const view = document.querySelector(".cm-content")?.cmTile?.root?.view;
     return view ? view.state.doc.toString() : null;`,
  );
  if (text === null) throw new Error("no editor view on the page to read the text from");
  return text;
}
