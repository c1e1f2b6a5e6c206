import { describe, expect, it } from "vitest";
import type { SetStateAction } from "react";
import type { FormatKind } from "../editor/formatText";
import type { ViewMode } from "../settings/settings";
import {
  ACTION_NAMES,
  actionForKey,
  actionForMenuId,
  runAction,
  type ActionHandlers,
  type ActionName,
  type ShortcutKeyEvent,
} from "./actions";

function key(fields: Partial<ShortcutKeyEvent> & { key: string }): ShortcutKeyEvent {
  return { code: "", ctrlKey: false, metaKey: false, altKey: false, ...fields };
}

const KEY_TABLE: Array<[string, ActionName]> = [
  ["s", "save"],
  ["o", "open"],
  ["n", "new"],
  ["d", "split"],
  ["w", "close"],
  ["b", "bold"],
  ["i", "italic"],
  ["e", "export"],
  [",", "settings"],
  ["\\", "sidebar"],
  ["=", "zoom-in"],
  ["+", "zoom-in"],
  ["-", "zoom-out"],
  ["0", "zoom-reset"],
  ["f", "find"],
  ["h", "replace"],
];

describe("actionForKey", () => {
  describe.each([
    ["Control", { ctrlKey: true }],
    ["the command key", { metaKey: true }],
    ["both", { ctrlKey: true, metaKey: true }],
  ])("with %s held", (_name, modifiers) => {
    it.each(KEY_TABLE)("%j runs %j", (k, action) => {
      expect(actionForKey(key({ key: k, ...modifiers }))).toBe(action);
    });
  });

  it.each<[string, Partial<ShortcutKeyEvent> & { key: string }, ActionName | null]>([
    ["Shift is not looked at (Ctrl+Shift+S)", { key: "S", ctrlKey: true }, "save"],
    ["caps lock upper-cases the letter", { key: "N", metaKey: true }, "new"],
    ["Ctrl+Shift+= reports \"+\"", { key: "+", code: "Equal", ctrlKey: true }, "zoom-in"],
    ["keypad plus", { key: "+", code: "NumpadAdd", ctrlKey: true }, "zoom-in"],
    ["keypad plus by its physical key alone", { key: "Unidentified", code: "NumpadAdd", ctrlKey: true }, "zoom-in"],
    ["keypad minus", { key: "-", code: "NumpadSubtract", ctrlKey: true }, "zoom-out"],
    ["keypad minus by its physical key alone", { key: "Subtract", code: "NumpadSubtract", metaKey: true }, "zoom-out"],
    ["keypad zero", { key: "0", code: "Numpad0", ctrlKey: true }, "zoom-reset"],
    ["keypad plus without Control", { key: "+", code: "NumpadAdd" }, null],
    ["no modifier", { key: "s" }, null],
    ["Alt alone", { key: "s", altKey: true }, null],
    ["Ctrl+Alt+S", { key: "s", ctrlKey: true, altKey: true }, null],
    ["Ctrl+Shift+T shows the outline", { key: "T", ctrlKey: true, shiftKey: true }, "outline"],
    ["Ctrl+T alone runs nothing", { key: "t", ctrlKey: true }, null],
    ["Cmd+Alt+S", { key: "s", metaKey: true, altKey: true }, null],
    ["AltGr reported as Control and Alt, on a backslash", { key: "\\", code: "Minus", ctrlKey: true, altKey: true }, null],
    ["Ctrl+Alt+keypad plus", { key: "+", code: "NumpadAdd", ctrlKey: true, altKey: true }, null],
    ["Ctrl+Shift+F searches the workspace", { key: "F", shiftKey: true, ctrlKey: true }, "workspace-search"],
    ["Ctrl+Shift+H replaces too", { key: "H", shiftKey: true, ctrlKey: true }, "replace"],
    ["Ctrl+K belongs to the palette", { key: "k", ctrlKey: true }, null],
    ["Ctrl+Z stays the editor's", { key: "z", ctrlKey: true }, null],
    ["Ctrl+A stays the editor's", { key: "a", ctrlKey: true }, null],
    ["Ctrl+C stays the editor's", { key: "c", ctrlKey: true }, null],
    ["the Control key itself", { key: "Control", code: "ControlLeft", ctrlKey: true }, null],
    ["a named key", { key: "Enter", ctrlKey: true }, null],
    ["a shifted digit", { key: ")", code: "Digit0", ctrlKey: true }, null],
  ])("%s", (_name, fields, action) => {
    expect(actionForKey(key(fields))).toBe(action);
  });
});

describe("actionForMenuId", () => {
  it.each(ACTION_NAMES.map((name) => [`plumeta:${name}`, name] as const))("%j runs %j", (id, action) => {
    expect(actionForMenuId(id)).toBe(action);
  });

  it.each<unknown>([
    "plumeta:copy",
    "plumeta:",
    "plumeta:Save",
    "PLUMETA:save",
    "save",
    "xplumeta:save",
    "plumeta:save ",
    "plumeta:constructor",
    "plumeta:__proto__",
    "",
    null,
    undefined,
    42,
    { id: "plumeta:save" },
  ])("ignores %j", (id) => {
    expect(actionForMenuId(id)).toBeNull();
  });
});

interface Recording {
  handlers: ActionHandlers;
  calls: string[];
  preferencesOpen: boolean;
  explorerShown: boolean;
  outlineShown: boolean;
}

function settle(current: boolean, update: SetStateAction<boolean>): boolean {
  return typeof update === "function" ? update(current) : update;
}

/** A handler set that writes down every call; the two shell states behave like React state. */
function recording(
  focusedGroup: { id: string; activeDocId: string | null; mode: ViewMode } = {
    id: "1",
    activeDocId: "doc-1",
    mode: "split",
  },
  options: { handles?: string[]; exportMenu?: boolean } = {},
): Recording {
  const calls: string[] = [];
  const handle = (groupId: string) => ({
    applyFormat: (kind: FormatKind) => calls.push(`format ${kind} in group ${groupId}`),
    openSearch: (replace: boolean) => calls.push(`${replace ? "replace" : "find"} in group ${groupId}`),
  });
  const viewHandles = new Map((options.handles ?? ["1", "2"]).map((id) => [id, handle(id)]));
  const record = (name: string) => () => calls.push(name);
  const state: Recording = {
    calls,
    preferencesOpen: false,
    explorerShown: true,
    outlineShown: false,
    handlers: {
      focusedGroup,
      viewHandles,
      exportMenu: options.exportMenu === false ? null : { exportHtml: record("exportHtml") },
      handleSave: record("handleSave"),
      handleOpenDialog: record("handleOpenDialog"),
      handleNewDoc: record("handleNewDoc"),
      handleClose: record("handleClose"),
      split: record("split"),
      zoomIn: record("zoomIn"),
      zoomOut: record("zoomOut"),
      resetZoom: record("resetZoom"),
      toggleTheme: record("toggleTheme"),
      cycleTab: (step) => calls.push(`cycleTab ${step}`),
      openWorkspaceSearch: record("openWorkspaceSearch"),

      setPreferencesOpen: (update) => {
        calls.push("setPreferencesOpen");
        state.preferencesOpen = settle(state.preferencesOpen, update);
      },
      setExplorerShown: (update) => {
        calls.push("setExplorerShown");
        state.explorerShown = settle(state.explorerShown, update);
      },
      setOutlineShown: (update) => {
        calls.push("setOutlineShown");
        state.outlineShown = settle(state.outlineShown, update);
      },
    },
  };
  return state;
}

describe("runAction", () => {
  it.each<[ActionName, string]>([
    ["save", "handleSave"],
    ["open", "handleOpenDialog"],
    ["new", "handleNewDoc"],
    ["split", "split"],
    ["close", "handleClose"],
    ["bold", "format bold in group 1"],
    ["italic", "format italic in group 1"],
    ["export", "exportHtml"],
    ["settings", "setPreferencesOpen"],
    ["sidebar", "setExplorerShown"],
    ["outline", "setOutlineShown"],
    ["zoom-in", "zoomIn"],
    ["zoom-out", "zoomOut"],
    ["zoom-reset", "resetZoom"],
    ["theme", "toggleTheme"],
    ["next-tab", "cycleTab 1"],
    ["previous-tab", "cycleTab -1"],
    ["find", "find in group 1"],
    ["replace", "replace in group 1"],
    ["workspace-search", "openWorkspaceSearch"],
  ])("%j calls %s once and nothing else", (action, call) => {
    const rec = recording();
    runAction(action, rec.handlers);
    expect(rec.calls).toEqual([call]);
  });

  it.each(["", "copy", "Save", "plumeta:save", "toString", "palette"])("%j does nothing", (action) => {
    const rec = recording();
    runAction(action, rec.handlers);
    expect(rec.calls).toEqual([]);
  });

  it("\"settings\" opens the preferences and keeps them open when run again", () => {
    const rec = recording();
    runAction("settings", rec.handlers);
    expect(rec.preferencesOpen).toBe(true);
    runAction("settings", rec.handlers);
    expect(rec.preferencesOpen).toBe(true);
  });

  it("\"sidebar\" hides the shown explorer and shows the hidden one", () => {
    const rec = recording();
    runAction("sidebar", rec.handlers);
    expect(rec.explorerShown).toBe(false);
    runAction("sidebar", rec.handlers);
    expect(rec.explorerShown).toBe(true);
    runAction("outline", rec.handlers);
    expect(rec.outlineShown).toBe(true);
    runAction("outline", rec.handlers);
    expect(rec.outlineShown).toBe(false);
  });

  it("\"export\" without a mounted export menu does nothing", () => {
    const rec = recording(undefined, { exportMenu: false });
    expect(() => runAction("export", rec.handlers)).not.toThrow();
    expect(rec.calls).toEqual([]);
  });

  describe("formatting reaches the focused group's editor only", () => {
    it.each<[string, { id: string; activeDocId: string | null; mode: ViewMode }, string[], string[]]>([
      ["group 2 focused in \"split\"", { id: "2", activeDocId: "doc-2", mode: "split" }, ["1", "2"], [
        "format bold in group 2",
      ]],
      ["group 1 focused in \"editor\"", { id: "1", activeDocId: "doc-1", mode: "editor" }, ["1", "2"], [
        "format bold in group 1",
      ]],
      ["the focused group in \"preview\"", { id: "1", activeDocId: "doc-1", mode: "preview" }, ["1", "2"], []],
      ["an empty focused group beside a group with a document", { id: "2", activeDocId: null, mode: "split" }, [
        "1",
        "2",
      ], []],
      ["a focused group whose view has no handle yet", { id: "2", activeDocId: "doc-2", mode: "split" }, ["1"], []],
    ])("%s", (_name, focusedGroup, handles, calls) => {
      const rec = recording(focusedGroup, { handles });
      runAction("bold", rec.handlers);
      expect(rec.calls).toEqual(calls);
    });
  });

  // In "preview" the view shows its editor first (the view's own business).
  it.each<[string, { id: string; activeDocId: string | null; mode: ViewMode }, string[]]>([
    ["group 2 focused", { id: "2", activeDocId: "doc-2", mode: "split" }, ["find in group 2"]],
    ["the focused group in \"preview\"", { id: "1", activeDocId: "doc-1", mode: "preview" }, ["find in group 1"]],
    ["an empty focused group", { id: "2", activeDocId: null, mode: "split" }, []],
  ])("\"find\" reaches the focused group's view: %s", (_name, focusedGroup, calls) => {
    const rec = recording(focusedGroup);
    runAction("find", rec.handlers);
    expect(rec.calls).toEqual(calls);
  });

  it.each<[string, string | null, string[]]>([
    ["closes the focused group's document", "doc-2", ["handleClose"]],
    ["does nothing with an empty focused group, even when the other group has a document", null, []],
  ])("\"close\" %s", (_name, activeDocId, calls) => {
    const rec = recording({ id: "2", activeDocId, mode: "editor" });
    runAction("close", rec.handlers);
    expect(rec.calls).toEqual(calls);
  });
});
