// The source editor in the real web view: typing with key presses, and the
// formatting toolbar applying one command as one undo step, with the focus
// back in the editor afterwards.

import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { startPlumeta } from "./lib/plumeta.mjs";
import { pressChords } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const CONTROL = "\uE009";
const SHIFT = "\uE008";
const ARROW_LEFT = "\uE012";
const ARROW_RIGHT = "\uE014";
const DELETE = "\uE017";
const END = "\uE010";

describe("source editor in the program", () => {
  let app;

  before(async () => {
    app = await startPlumeta();
    // The window starts without a document: open one with the tab row's "+".
    await app.session.click(await waitFor(() => app.session.find(".tab-row__new").catch(() => null), { what: "the new-document button" }));
    await waitFor(() => app.session.execute(`return !!document.querySelector(".cm-content")`), {
      what: "the source editor",
      timeoutMs: 20000,
    });
  });
  after(() => app?.stop());

  /** Key presses sent through the web view, one chord after the other. */
  async function keys(...chords) {
    await pressChords(app.session, ...chords);
    await app.session.request("DELETE", "/actions");
    await sleep(150);
  }

  const editorText = () =>
    app.session.execute(`return [...document.querySelectorAll(".cm-content .cm-line")].map((l) => l.textContent).join("\\n");`);
  const sizeLabel = () =>
    app.session.execute(`return document.querySelector('section[data-pane="editor"] header').lastElementChild.textContent;`);
  const tool = async (kind) => app.session.click(await app.session.find(`button[data-tool="${kind}"]`));

  it("types, formats the selection as one undo step and keeps the focus in the editor", async () => {
    await app.session.click(await app.session.find(".cm-content"));
    await keys(CONTROL + "a", DELETE);
    await sleep(600); // past the editor's grouping of adjacent changes into one undo step
    await keys(..."hola mundo");
    assert.equal(await editorText(), "hola mundo");
    await sleep(600);

    await keys(...Array(5).fill(SHIFT + ARROW_LEFT));
    await tool("bold");
    assert.equal(await editorText(), "hola **mundo**");
    assert.equal(await sizeLabel(), "UTF-8 · 14 B");

    // The toolbar click gave the focus back to the editor, "mundo" still selected.
    await keys(ARROW_RIGHT, ..."!");
    assert.equal(await editorText(), "hola **mundo!**");

    await keys(CONTROL + "z");
    assert.equal(await editorText(), "hola **mundo**");
    await keys(CONTROL + "z");
    assert.equal(await editorText(), "hola mundo", "the format is one undo step");

    await tool("list");
    assert.equal(await editorText(), "- hola mundo");
    await keys(END); // the block replaces a selection: insert it after the text instead
    await tool("table");
    assert.equal(
      await editorText(),
      "- hola mundo\n\n| Columna 1 | Columna 2 | Columna 3 | Columna 4 |\n| --- | --- | --- | --- |\n|  |  |  |  |\n|  |  |  |  |",
    );
  });
});
