export {
  ACTION_NAMES,
  actionForKey,
  actionForMenuId,
  runAction,
  type ActionHandlers,
  type ActionName,
  type ExportTarget,
  type FormatTarget,
  type ShortcutKeyEvent,
} from "./actions";
export { MENU_EVENT, useCommandRouting } from "./useCommandRouting";
export { isApplePlatform, shortcutLabel } from "./shortcutLabel";
