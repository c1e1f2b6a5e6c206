export {
  ACTION_NAMES,
  actionForKey,
  actionForMenuId,
  runAction,
  type ActionHandlers,
  type ActionName,
} from "./actions";
export {
  COMMANDS,
  SHORTCUT_ROWS,
  commandById,
  commandForKey,
  keyMapOf,
  shortcutOf,
  shortcutRowLabel,
  type Command,
  type CommandContext,
  type CommandId,
  type ExportTarget,
  type FormatTarget,
  type ShortcutKeyEvent,
  type ShortcutRow,
} from "./commands";
export { MENU_EVENT, useCommandRouting } from "./useCommandRouting";
export { isApplePlatform, shortcutLabel } from "./shortcutLabel";
