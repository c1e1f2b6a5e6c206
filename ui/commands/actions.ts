// The dispatcher: key presses, native menu choices and the palette's actions
// all end here, in the command table's records.

import {
  COMMANDS,
  commandById,
  commandForKey,
  type CommandContext,
  type CommandId,
  type ShortcutKeyEvent,
} from "./commands";

export type { ExportTarget, FormatTarget, ShortcutKeyEvent } from "./commands";

/** The commands the shell runs (all but the palette's own key). */
export type ActionName = Exclude<CommandId, "palette">;

/** The handler set every command runs with. */
export type ActionHandlers = CommandContext;

/** The commands the native menu offers, as its identifiers name them after "plumeta:". */
export const ACTION_NAMES: readonly ActionName[] = Object.freeze(
  COMMANDS.filter((command) => command.menu === true).map((command) => command.id as ActionName),
);

/** The action of a key press, or null; the palette's key is left to the palette. */
export function actionForKey(event: ShortcutKeyEvent): ActionName | null {
  const command = commandForKey(event);
  return command?.run === undefined ? null : (command.id as ActionName);
}

const MENU_PREFIX = "plumeta:";

/** The action of a native menu item's identifier ("plumeta:save"), or null. */
export function actionForMenuId(id: unknown): ActionName | null {
  if (typeof id !== "string" || !id.startsWith(MENU_PREFIX)) return null;
  const name = id.slice(MENU_PREFIX.length);
  return (ACTION_NAMES as readonly string[]).includes(name) ? (name as ActionName) : null;
}

const RUNNABLE: ReadonlySet<string> = new Set(COMMANDS.filter((c) => c.run !== undefined).map((c) => c.id));

/** Runs one command with the given handler set; any other name does nothing. */
export function runAction(action: string, handlers: CommandContext): void {
  if (!RUNNABLE.has(action)) return;
  commandById(action as CommandId).run?.(handlers);
}
