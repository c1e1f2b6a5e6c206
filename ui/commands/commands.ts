// The application's commands, each described once: its id, its label, the key
// that runs it, whether the native menu and the palette offer it, and what it
// runs. The key map, the dispatcher, the palette's actions, the preferences'
// table of shortcuts and every shortcut label in a tooltip are read from here.
//
// Adding a command is one record below plus, when it needs something the
// shell owns, one member of `CommandContext`.

import type { SetStateAction } from "react";
import type { LucideIcon } from "lucide-react";
import { FileSearch, FolderOpen, ListTree, Plus, RotateCcw, SunMoon, ZoomIn, ZoomOut } from "lucide-react";
import type { FormatKind } from "../editor/formatText";
import type { ViewMode } from "../settings/settings";
import { shortcutLabel } from "./shortcutLabel";

/** What the formatting commands need of a group's document view. */
export interface FormatTarget {
  applyFormat(kind: FormatKind): void;
  openSearch(replace: boolean): void;
}

/** What the "export" command needs of the export menu. */
export interface ExportTarget {
  exportHtml(): unknown;
}

/**
 * Everything the commands act on, built by the shell and read afresh each time
 * a command runs, so that it reflects the focused group and document of that
 * moment. Keys, menu choices and the palette all run through this one set.
 */
export interface CommandContext {
  /** The focused group: its id, the document it shows and its view mode. */
  readonly focusedGroup: { readonly id: string; readonly activeDocId: string | null; readonly mode: ViewMode };
  /** The document view handle of each group, by group id; none while a group shows no document. */
  readonly viewHandles: { get(groupId: string): FormatTarget | null | undefined };
  /** The export menu's handle, none while it is not mounted. */
  readonly exportMenu: ExportTarget | null | undefined;
  readonly handleSave: () => unknown;
  readonly handleOpenDialog: () => unknown;
  readonly handleNewDoc: () => unknown;
  readonly handleClose: () => unknown;
  readonly split: () => unknown;
  readonly zoomIn: () => unknown;
  readonly zoomOut: () => unknown;
  readonly resetZoom: () => unknown;
  readonly toggleTheme: () => unknown;
  readonly setPreferencesOpen: (open: SetStateAction<boolean>) => unknown;
  readonly setExplorerShown: (shown: SetStateAction<boolean>) => unknown;
  readonly setOutlineShown: (shown: SetStateAction<boolean>) => unknown;
  /** Shows the next (1) or the previous (-1) tab of the focused group, round the end. */
  readonly cycleTab: (step: 1 | -1) => unknown;
  /** Shows the workspace search and puts the keyboard in its field. */
  readonly openWorkspaceSearch: () => unknown;

}

export interface Command {
  readonly id: string;
  /** The key as texts write it ("S", "\u2212"); none for a command without a key. */
  readonly shortcut?: string;
  /** Key values (lower case) that run it with Ctrl or ⌘ held. */
  readonly keys?: readonly string[];
  /** Physical keys that run it as well, whatever key value they report. */
  readonly codes?: readonly string[];
  /** Alt held does not refuse the key (the palette's key looks at no other modifier). */
  readonly withAlt?: boolean;
  /**
   * Whether Shift must be held (true) or must not be (false). Left out, Shift
   * is not looked at; a key may then serve no other command.
   */
  readonly shift?: boolean;
  /** The native menu has an item "plumeta:{id}" for it. */
  readonly menu?: boolean;
  /** Its row in the preferences' table of shortcuts; commands sharing a title share the row. */
  readonly shortcutRow?: string;
  /** How the command palette lists it, when it does. */
  readonly palette?: { readonly label: string; readonly icon: LucideIcon };
  /**
   * What it runs. A command without `run` is run by the view that owns it:
   * the palette opens and closes itself on its key.
   */
  readonly run?: (ctx: CommandContext) => void;
}

function applyFormatToFocused(kind: FormatKind, ctx: CommandContext): void {
  const { focusedGroup } = ctx;
  // No document, or a group showing only the preview: there is no editor to format in.
  if (focusedGroup.activeDocId === null || focusedGroup.mode === "preview") return;
  ctx.viewHandles.get(focusedGroup.id)?.applyFormat(kind);
}

function openSearchInFocused(replace: boolean, ctx: CommandContext): void {
  const { focusedGroup } = ctx;
  if (focusedGroup.activeDocId === null) return;
  ctx.viewHandles.get(focusedGroup.id)?.openSearch(replace);
}

const MINUS = "\u2212";

// In the order of the preferences' table of shortcuts; the palette lists its
// commands in this order too.
const TABLE = [
  { id: "palette", shortcut: "K", keys: ["k"], withAlt: true, shortcutRow: "Buscar archivos y contenido" },
  {
    id: "close",
    shortcut: "W",
    keys: ["w"],
    menu: true,
    shortcutRow: "Cerrar documento",
    // An empty focused group closes nothing, whatever the other group shows.
    run: (ctx) => {
      if (ctx.focusedGroup.activeDocId !== null) ctx.handleClose();
    },
  },
  {
    id: "sidebar",
    shortcut: "\\",
    keys: ["\\"],
    menu: true,
    shortcutRow: "Mostrar / ocultar explorador",
    run: (ctx) => ctx.setExplorerShown((shown) => !shown),
  },
  {
    id: "settings",
    shortcut: ",",
    keys: [","],
    menu: true,
    shortcutRow: "Preferencias",
    run: (ctx) => ctx.setPreferencesOpen(true),
  },
  {
    id: "open",
    shortcut: "O",
    keys: ["o"],
    menu: true,
    shortcutRow: "Abrir archivo",
    palette: { label: "Abrir archivo…", icon: FolderOpen },
    run: (ctx) => ctx.handleOpenDialog(),
  },
  { id: "save", shortcut: "S", keys: ["s"], menu: true, shortcutRow: "Guardar", run: (ctx) => ctx.handleSave() },
  {
    id: "export",
    shortcut: "E",
    keys: ["e"],
    menu: true,
    shortcutRow: "Exportar HTML",
    run: (ctx) => ctx.exportMenu?.exportHtml(),
  },
  {
    id: "bold",
    shortcut: "B",
    keys: ["b"],
    menu: true,
    shortcutRow: "Negrita / cursiva",
    run: (ctx) => applyFormatToFocused("bold", ctx),
  },
  {
    id: "italic",
    shortcut: "I",
    keys: ["i"],
    menu: true,
    shortcutRow: "Negrita / cursiva",
    run: (ctx) => applyFormatToFocused("italic", ctx),
  },
  {
    id: "new",
    shortcut: "N",
    keys: ["n"],
    menu: true,
    shortcutRow: "Nuevo documento",
    palette: { label: "Nuevo documento", icon: Plus },
    run: (ctx) => ctx.handleNewDoc(),
  },
  {
    id: "find",
    shortcut: "F",
    keys: ["f"],
    shift: false,
    shortcutRow: "Buscar / reemplazar en el documento",
    run: (ctx) => openSearchInFocused(false, ctx),
  },
  {
    id: "replace",
    shortcut: "H",
    keys: ["h"],
    shortcutRow: "Buscar / reemplazar en el documento",
    run: (ctx) => openSearchInFocused(true, ctx),
  },
  {
    id: "workspace-search",
    shortcut: "Shift+F",
    keys: ["f"],
    shift: true,
    shortcutRow: "Buscar en el espacio de trabajo",
    palette: { label: "Buscar en el espacio de trabajo", icon: FileSearch },
    run: (ctx) => ctx.openWorkspaceSearch(),
  },
  { id: "split", shortcut: "D", keys: ["d"], menu: true, shortcutRow: "Dividir editor", run: (ctx) => ctx.split() },
  { id: "theme", palette: { label: "Alternar tema", icon: SunMoon }, run: (ctx) => ctx.toggleTheme() },
  {
    id: "zoom-in",
    shortcut: "+",
    keys: ["=", "+"],
    codes: ["NumpadAdd"],
    menu: true,
    shortcutRow: "Aumentar / reducir zoom",
    palette: { label: "Aumentar zoom", icon: ZoomIn },
    run: (ctx) => ctx.zoomIn(),
  },
  {
    id: "zoom-out",
    shortcut: MINUS,
    keys: ["-"],
    codes: ["NumpadSubtract"],
    menu: true,
    shortcutRow: "Aumentar / reducir zoom",
    palette: { label: "Reducir zoom", icon: ZoomOut },
    run: (ctx) => ctx.zoomOut(),
  },
  {
    id: "zoom-reset",
    shortcut: "0",
    keys: ["0"],
    menu: true,
    shortcutRow: "Restablecer zoom",
    palette: { label: "Restablecer zoom", icon: RotateCcw },
    run: (ctx) => ctx.resetZoom(),
  },
  {
    id: "next-tab",
    shortcut: "Tab",
    keys: ["tab"],
    // With Shift held the web view reports the key as "Unidentified": the physical key tells.
    codes: ["Tab"],
    shift: false,
    shortcutRow: "Pestaña siguiente / anterior",
    run: (ctx) => ctx.cycleTab(1),
  },
  {
    id: "previous-tab",
    shortcut: "Shift+Tab",
    keys: ["tab"],
    codes: ["Tab"],
    shift: true,
    shortcutRow: "Pestaña siguiente / anterior",
    run: (ctx) => ctx.cycleTab(-1),
  },
  {
    id: "outline",
    shortcut: "Shift+T",
    keys: ["t"],
    shift: true,
    shortcutRow: "Mostrar / ocultar esquema",
    palette: { label: "Mostrar / ocultar el esquema", icon: ListTree },
    run: (ctx) => ctx.setOutlineShown((shown) => !shown),
  },
] as const satisfies readonly Command[];

export type CommandId = (typeof TABLE)[number]["id"];

export const COMMANDS: readonly (Command & { readonly id: CommandId })[] = Object.freeze(TABLE);

const BY_ID: ReadonlyMap<string, Command & { readonly id: CommandId }> = new Map(COMMANDS.map((c) => [c.id, c]));

export function commandById(id: CommandId): Command & { readonly id: CommandId } {
  return BY_ID.get(id) as Command & { readonly id: CommandId };
}

/** The key-event fields a shortcut depends on; Shift only for the commands that ask for it. */
export type ShortcutKeyEvent = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey" | "altKey"> & {
  readonly shiftKey?: boolean;
};

type Bound = Command & { readonly id: CommandId };

/**
 * The key map of a list of commands: the command of a key press, or null.
 * The command key and Control count alike on every platform; Alt held
 * refuses the press (also AltGr, where it is reported as Control with Alt)
 * except for a command that ignores Alt. A key leads to one command, or to
 * one with Shift and one without; the list is refused when two would share.
 */
export function keyMapOf<C extends Command>(commands: readonly C[]): (event: ShortcutKeyEvent) => C | null {
  const byKey = new Map<string, C[]>();
  const byCode = new Map<string, C[]>();
  const bind = (map: Map<string, C[]>, key: string, command: C) => {
    const bound = map.get(key) ?? [];
    if (bound.some((other) => other.shift === undefined || command.shift === undefined || other.shift === command.shift)) {
      throw new Error(`two commands on the key ${key}`);
    }
    map.set(key, [...bound, command]);
  };
  for (const command of commands) {
    for (const key of command.keys ?? []) bind(byKey, key, command);
    for (const code of command.codes ?? []) bind(byCode, code, command);
  }
  const pick = (bound: readonly C[] | undefined, shift: boolean) =>
    bound?.find((command) => command.shift === undefined || command.shift === shift);

  return (event) => {
    if (!event.ctrlKey && !event.metaKey) return null;
    const shift = event.shiftKey === true;
    const command =
      (typeof event.key === "string" ? pick(byKey.get(event.key.toLowerCase()), shift) : undefined) ??
      pick(byCode.get(event.code), shift) ??
      null;
    if (command === null || (event.altKey && command.withAlt !== true)) return null;
    return command;
  };
}

/** The command of a key press in the table, or null. */
export const commandForKey: (event: ShortcutKeyEvent) => Bound | null = keyMapOf(COMMANDS);

/** The text naming a command's shortcut ("Ctrl+N", "⌘N"), or null for a command without a key. */
export function shortcutOf(id: CommandId, apple?: boolean): string {
  const key = commandById(id).shortcut;
  if (key === undefined) throw new Error(`the command ${id} has no key`);
  return shortcutLabel(key, apple);
}

export interface ShortcutRow {
  readonly title: string;
  readonly commands: readonly CommandId[];
}

/** The preferences' table of shortcuts: commands sharing a row title, in table order. */
export const SHORTCUT_ROWS: readonly ShortcutRow[] = Object.freeze(
  COMMANDS.reduce<ShortcutRow[]>((rows, command) => {
    if (command.shortcutRow === undefined) return rows;
    const last = rows[rows.length - 1];
    if (last !== undefined && last.title === command.shortcutRow) {
      rows[rows.length - 1] = { title: last.title, commands: [...last.commands, command.id] };
    } else {
      rows.push({ title: command.shortcutRow, commands: [command.id] });
    }
    return rows;
  }, []),
);

/** The label a row shows: each command's shortcut label, joined with " / ". */
export function shortcutRowLabel(row: ShortcutRow, apple?: boolean): string {
  return row.commands.map((id) => shortcutOf(id, apple)).join(" / ");
}
