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

/** The tab `step` places after the shown one (1 the next, -1 the previous), round the ends; null with fewer than two. */
export function tabAfter(docIds: readonly string[], activeDocId: string | null, step: 1 | -1): string | null {
  if (docIds.length < 2) return null;
  const at = activeDocId === null ? -1 : docIds.indexOf(activeDocId);
  const from = at < 0 ? (step === 1 ? -1 : 0) : at;
  return docIds[(from + step + docIds.length) % docIds.length]!;
}
