// The handler set that keyboard shortcuts and menu choices act through. It is
// rebuilt on every render and read when an action runs, so it always names
// the current focused document and group.

import type { ActionHandlers } from "../commands/actions";
import type { ViewHandleRegistry } from "../editing/viewHandles";

export interface HandlerSources extends Omit<ActionHandlers, "viewHandles"> {
  /** Read when an action runs, not when the set is built. */
  readonly handles: ViewHandleRegistry;
}

export function buildActionHandlers({ handles, ...rest }: HandlerSources): ActionHandlers {
  return { ...rest, viewHandles: handles };
}
