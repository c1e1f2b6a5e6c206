// What a preview tells the view around it once it has shown a rendering:
// which blocks it shows and where each one is on the page. The outline and
// scroll sync find the place of a source line in the preview through it,
// never by parsing the text again.
import { createContext } from "react";
import type { BlockRendering } from "./incremental";

export interface ShownPreview {
  /** The rendering whose blocks the article shows now. */
  readonly rendering: BlockRendering;
  /** The preview's article. */
  readonly article: HTMLElement;
  /** The first element of a block on the page, or null when it shows none. */
  blockElement(block: number): Element | null;
  /**
   * Makes a far block, shown as a placeholder until it comes near, and those
   * around it, so that a jump to it lands on what it shows.
   */
  reveal?(block: number): void;
}

/**
 * Called by the preview after every change of what it shows (before paint),
 * and with null when it goes away. Provided by the document view.
 */
export type ShownPreviewReport = (preview: ShownPreview | null) => void;

export const ShownPreviewContext = createContext<ShownPreviewReport | null>(null);
