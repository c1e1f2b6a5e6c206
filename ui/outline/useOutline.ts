// The outline of the focused document, from the renderer its previews share:
// while a preview shows the document, its text is not parsed again, and a
// keystroke updates the outline from the blocks it changed only.
import { useMemo } from "react";
import type { FrontMatterDisplay } from "../render/extensions";
import { useSharedRenderer } from "../render/sharedRenderers";
import { useKeyAfterPaint } from "../workspace/afterNextPaint";
import { OutlineIndex, type OutlineEntry } from "./headings";

export interface Outline {
  /** The headings as listed: the same array for as long as no title, level or depth changes. */
  readonly tree: readonly OutlineEntry[];
  /** Where each heading stands now, and which one holds a line. */
  readonly index: OutlineIndex;
}

export function useOutline(
  doc: { readonly id: string; readonly contents: string } | null,
  frontMatter: FrontMatterDisplay,
): Outline {
  const renderer = useSharedRenderer(doc?.id, frontMatter);
  const index = useMemo(() => new OutlineIndex(), [renderer]);
  const docId = doc?.id ?? null;
  // A document just shown is read once its text is on screen.
  const ready = useKeyAfterPaint(docId) === docId;
  const contents = doc?.contents ?? "";
  const tree = useMemo(() => {
    index.update(ready && docId !== null ? renderer.update(contents) : null);
    return index.tree;
  }, [index, ready, docId, renderer, contents]);
  return { tree, index };
}
