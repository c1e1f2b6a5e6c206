// The one context that keyboard shortcuts, menu choices and the palette's
// actions run through. It is rebuilt on every render and read when a command
// runs, so it always names the current focused document and group.

import type { CommandContext } from "../commands/commands";
import type { ViewHandleRegistry } from "../editing/viewHandles";

export interface ContextSources extends Omit<CommandContext, "viewHandles"> {
  /** Read when a command runs, not when the context is built. */
  readonly handles: ViewHandleRegistry;
}

export function buildCommandContext({ handles, ...rest }: ContextSources): CommandContext {
  return { ...rest, viewHandles: handles };
}
