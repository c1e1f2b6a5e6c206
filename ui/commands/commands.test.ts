import { describe, expect, it } from "vitest";
import { actionForKey, actionForMenuId, ACTION_NAMES } from "./actions";
import {
  COMMANDS,
  SHORTCUT_ROWS,
  commandForKey,
  keyMapOf,
  shortcutOf,
  shortcutRowLabel,
  type CommandId,
  type ShortcutKeyEvent,
} from "./commands";
import { PALETTE_ACTIONS } from "../palette/filterPalette";
// Written by the host's menu test from the menu it builds.
import nativeMenu from "./nativeMenu.json";

const press = (fields: Partial<ShortcutKeyEvent>): ShortcutKeyEvent => ({
  key: "",
  code: "",
  ctrlKey: true,
  metaKey: false,
  altKey: false,
  ...fields,
});

// Every key and physical key of the table, with the command it must reach.
const BOUND: [string, Partial<ShortcutKeyEvent>, CommandId][] = COMMANDS.flatMap((command) => [
  ...(command.keys ?? []).map((key): [string, Partial<ShortcutKeyEvent>, CommandId] => [
    key,
    { key, shiftKey: "shift" in command && command.shift === true },
    command.id,
  ]),
  ...(command.codes ?? []).map((code): [string, Partial<ShortcutKeyEvent>, CommandId] => [
    code,
    { key: "Unidentified", code, shiftKey: "shift" in command && command.shift === true },
    command.id,
  ]),
]);

describe("the key map", () => {
  it.each(BOUND)("%j reaches exactly its command %j, with Ctrl and with ⌘", (_name, fields, id) => {
    expect(commandForKey(press(fields))?.id).toBe(id);
    expect(commandForKey(press({ ...fields, ctrlKey: false, metaKey: true }))?.id).toBe(id);
    // The shell runs every command but the palette's own key.
    expect(actionForKey(press(fields))).toBe(id === "palette" ? null : id);
  });

  it("gives no key to two commands, and a key to each command with a shortcut label", () => {
    const keys = COMMANDS.flatMap((command) => (command.keys ?? []).map((key) => `${key} ${command.shift}`));
    expect(new Set(keys).size).toBe(keys.length);
    for (const command of COMMANDS) {
      expect(command.shortcut === undefined, command.id).toBe((command.keys ?? []).length === 0);
      if (command.shortcut === undefined) continue;
      // The label's key is one that runs it (texts write the minus sign for the hyphen-minus).
      const key = command.shortcut.replace("\u2212", "-").replace(/^Shift\+/, "").toLowerCase();
      expect(command.keys, command.id).toContain(key);
    }
  });

  it.each([
    ["Ctrl+Tab", { key: "Tab" }, "next-tab"],
    ["Ctrl+Shift+Tab", { key: "Tab", shiftKey: true }, "previous-tab"],
    ["Ctrl+Shift+Tab as the web view reports it", { key: "Unidentified", code: "Tab", shiftKey: true }, "previous-tab"],
    ["Shift on a key bound without it", { key: "S", shiftKey: true }, "save"],
  ] as const)("%s reaches %s", (_name, fields, id) => {
    expect(commandForKey(press(fields))?.id).toBe(id);
  });

  it("refuses Alt except for the palette's key", () => {
    const withAlt = BOUND.filter(([, fields]) => fields.code === undefined).map(([, fields, id]) => [
      id,
      commandForKey(press({ ...fields, altKey: true }))?.id ?? null,
    ]);
    expect(withAlt).toEqual(withAlt.map(([id]) => [id, id === "palette" ? "palette" : null]));
  });
});

describe("Shift in the key map", () => {
  const map = keyMapOf([
    { id: "next", keys: ["tab"], shift: false },
    { id: "previous", keys: ["tab"], shift: true },
    { id: "save", keys: ["s"] },
  ]);

  it.each<[string, Partial<ShortcutKeyEvent>, string | null]>([
    ["Ctrl+Tab", { key: "Tab" }, "next"],
    ["Ctrl+Shift+Tab", { key: "Tab", shiftKey: true }, "previous"],
    ["Ctrl+S", { key: "s" }, "save"],
    ["Ctrl+Shift+S, for a command that does not look at Shift", { key: "S", shiftKey: true }, "save"],
    ["Tab alone", { key: "Tab", ctrlKey: false }, null],
  ])("%s runs %s", (_name, fields, id) => {
    expect(map(press(fields))?.id ?? null).toBe(id);
  });

  it.each([
    ["two commands without Shift on one key", [{ id: "a", keys: ["x"] }, { id: "b", keys: ["x"] }]],
    ["one that ignores Shift beside one that needs it", [{ id: "a", keys: ["x"] }, { id: "b", keys: ["x"], shift: true }]],
    ["two that need Shift", [{ id: "a", keys: ["x"], shift: true }, { id: "b", keys: ["x"], shift: true }]],
  ])("refuses %s", (_name, commands) => {
    expect(() => keyMapOf(commands)).toThrow("two commands on the key x");
  });
});

interface MenuItem {
  readonly id: string;
  readonly accelerator: string;
}

describe("the native menu", () => {
  const items: readonly MenuItem[] = nativeMenu;

  it("offers exactly the table's menu commands, each on the table's key", () => {
    const fromTable = COMMANDS.filter((command) => command.menu === true).map((command) => ({
      id: `plumeta:${command.id}`,
      accelerator: `CmdOrCtrl+${(command.keys?.[0] ?? "").toUpperCase()}`,
    }));
    const byId = (a: MenuItem, b: MenuItem) => a.id.localeCompare(b.id);
    expect([...items].sort(byId)).toEqual([...fromTable].sort(byId));
  });

  it("every item reaches its command, and its accelerator's key runs the same command", () => {
    for (const item of items) {
      const action = actionForMenuId(item.id);
      expect(action, item.id).toBe(item.id.slice("plumeta:".length));
      const key = item.accelerator.slice("CmdOrCtrl+".length).toLowerCase();
      expect(actionForKey(press({ key })), item.accelerator).toBe(action);
    }
    expect(ACTION_NAMES).toHaveLength(items.length);
  });
});

describe("views derived from the table", () => {
  it.each([
    [false, "Ctrl+"],
    [true, "⌘"],
  ])("the preferences' table of shortcuts (Apple: %s)", (apple, mod) => {
    const rows = SHORTCUT_ROWS.map((row) => [row.title, shortcutRowLabel(row, apple)]);
    const k = (key: string) => `${mod}${key}`;
    expect(rows).toEqual([
      ["Buscar archivos y contenido", k("K")],
      ["Cerrar documento", k("W")],
      ["Mostrar / ocultar explorador", k("\\")],
      ["Preferencias", k(",")],
      ["Abrir archivo", k("O")],
      ["Guardar", k("S")],
      ["Exportar HTML", k("E")],
      ["Negrita / cursiva", `${k("B")} / ${k("I")}`],
      ["Nuevo documento", k("N")],
      ["Buscar / reemplazar en el documento", `${k("F")} / ${k("H")}`],
      ["Buscar en el espacio de trabajo", k("Shift+F")],
      ["Dividir editor", k("D")],
      ["Aumentar / reducir zoom", `${k("+")} / ${k("\u2212")}`],
      ["Restablecer zoom", k("0")],
      ["Pestaña siguiente / anterior", `${k("Tab")} / ${k("Shift+Tab")}`],
      ["Mostrar / ocultar esquema", k("Shift+T")],
    ]);
  });

  it("every command with a key has a row, and the palette names the same key", () => {
    const inRows = SHORTCUT_ROWS.flatMap((row) => row.commands);
    for (const command of COMMANDS) {
      if (command.shortcut === undefined) continue;
      expect(inRows, command.id).toContain(command.id);
    }
    expect(PALETTE_ACTIONS.map((action) => [action.id, action.label, action.key])).toEqual([
      ["open", "Abrir archivo…", "O"],
      ["new", "Nuevo documento", "N"],
      ["workspace-search", "Buscar en el espacio de trabajo", "Shift+F"],
      ["theme", "Alternar tema", null],
      ["zoom-in", "Aumentar zoom", "+"],
      ["zoom-out", "Reducir zoom", "\u2212"],
      ["zoom-reset", "Restablecer zoom", "0"],
      ["outline", "Mostrar / ocultar el esquema", "Shift+T"],
    ]);
  });

  it("a command without a key has no shortcut label", () => {
    expect(() => shortcutOf("theme")).toThrow();
  });
});
