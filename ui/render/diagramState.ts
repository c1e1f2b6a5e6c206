// What a diagram figure records about its latest drawing.
import type { ResolvedTheme } from "./highlight";

export const DIAGRAM_SELECTOR = "[data-plumeta-diagram]";

/** Whether `figure` shows its final result for `theme`. */
export function diagramDone(figure: Element, theme: ResolvedTheme): boolean {
  const state = figure.getAttribute("data-plumeta-diagram-state");
  return figure.getAttribute("data-plumeta-diagram-theme") === theme && (state === "ready" || state === "error");
}
