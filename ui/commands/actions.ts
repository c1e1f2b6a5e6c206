// The application's commands as thirteen named actions, reached from keyboard
// shortcuts and from the native menu, and the one dispatcher that runs them.

import type { SetStateAction } from "react";
import type { FormatKind } from "../editor/formatText";
import type { ViewMode } from "../settings/settings";

export type ActionName =
  | "save"
  | "open"
  | "new"
  | "split"
  | "close"
  | "bold"
  | "italic"
  | "export"
  | "settings"
  | "sidebar"
  | "zoom-in"
  | "zoom-out"
  | "zoom-reset";

export const ACTION_NAMES: readonly ActionName[] = Object.freeze([
  "save",
  "open",
  "new",
  "split",
  "close",
  "bold",
  "italic",
  "export",
  "settings",
  "sidebar",
  "zoom-in",
  "zoom-out",
  "zoom-reset",
] as const);

/** What the formatting actions need of a group's document view. */
export interface FormatTarget {
  applyFormat(kind: FormatKind): void;
}

/** What the "export" action needs of the export menu. */
export interface ExportTarget {
  exportHtml(): unknown;
}

/**
 * Everything the actions act on, built by the shell and read afresh each time
 * an action runs, so that it reflects the focused group and document of that
 * moment.
 */
export interface ActionHandlers {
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
  readonly setPreferencesOpen: (open: SetStateAction<boolean>) => unknown;
  readonly setExplorerShown: (shown: SetStateAction<boolean>) => unknown;
}

/** The key-event fields a shortcut depends on; Shift is deliberately not among them. */
export type ShortcutKeyEvent = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey" | "altKey">;

const KEY_ACTIONS: ReadonlyMap<string, ActionName> = new Map<string, ActionName>([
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
]);

const CODE_ACTIONS: ReadonlyMap<string, ActionName> = new Map<string, ActionName>([
  ["NumpadAdd", "zoom-in"],
  ["NumpadSubtract", "zoom-out"],
]);

/**
 * The action of a key press, or null. The command key and Control count alike
 * on every platform; any press with Alt held is refused, which also refuses
 * AltGr where it is reported as Control with Alt.
 */
export function actionForKey(event: ShortcutKeyEvent): ActionName | null {
  if ((!event.ctrlKey && !event.metaKey) || event.altKey) return null;
  const byKey = typeof event.key === "string" ? KEY_ACTIONS.get(event.key.toLowerCase()) : undefined;
  return byKey ?? CODE_ACTIONS.get(event.code) ?? null;
}

const MENU_PREFIX = "plumeta:";

/** The action of a native menu item's identifier ("plumeta:save"), or null. */
export function actionForMenuId(id: unknown): ActionName | null {
  if (typeof id !== "string" || !id.startsWith(MENU_PREFIX)) return null;
  const name = id.slice(MENU_PREFIX.length);
  return (ACTION_NAMES as readonly string[]).includes(name) ? (name as ActionName) : null;
}

function applyFormatToFocused(kind: FormatKind, handlers: ActionHandlers): void {
  const { focusedGroup } = handlers;
  // No document, or a group showing only the preview: there is no editor to format in.
  if (focusedGroup.activeDocId === null || focusedGroup.mode === "preview") return;
  handlers.viewHandles.get(focusedGroup.id)?.applyFormat(kind);
}

/** Runs one action with the given handler set; any other name does nothing. */
export function runAction(action: string, handlers: ActionHandlers): void {
  switch (action) {
    case "save":
      handlers.handleSave();
      return;
    case "open":
      handlers.handleOpenDialog();
      return;
    case "new":
      handlers.handleNewDoc();
      return;
    case "split":
      handlers.split();
      return;
    case "close":
      // An empty focused group closes nothing, whatever the other group shows.
      if (handlers.focusedGroup.activeDocId !== null) handlers.handleClose();
      return;
    case "bold":
    case "italic":
      applyFormatToFocused(action, handlers);
      return;
    case "export":
      handlers.exportMenu?.exportHtml();
      return;
    case "settings":
      handlers.setPreferencesOpen(true);
      return;
    case "sidebar":
      handlers.setExplorerShown((shown) => !shown);
      return;
    case "zoom-in":
      handlers.zoomIn();
      return;
    case "zoom-out":
      handlers.zoomOut();
      return;
    case "zoom-reset":
      handlers.resetZoom();
      return;
    default:
      return;
  }
}
