// The outline of the focused document, from the renderer its previews share:
// while a preview shows the document, its text is not parsed again.
import { useMemo, useRef } from "react";
import type { FrontMatterDisplay } from "../render/extensions";
import { useSharedRenderer } from "../render/sharedRenderers";
import { useKeyAfterPaint } from "../workspace/afterNextPaint";
import { documentHeadings, sameTree, type OutlineHeading } from "./headings";

const NONE: readonly OutlineHeading[] = Object.freeze([]);

export interface Outline {
  /** The headings as listed: the same array for as long as no title, level or depth changes. */
  readonly tree: readonly OutlineHeading[];
  /** The headings with their current lines. */
  readonly latest: { readonly current: readonly OutlineHeading[] };
}

export function useOutline(
  doc: { readonly id: string; readonly contents: string } | null,
  frontMatter: FrontMatterDisplay,
): Outline {
  const renderer = useSharedRenderer(doc?.id, frontMatter);
  const docId = doc?.id ?? null;
  // A document just shown is read once its text is on screen.
  const ready = useKeyAfterPaint(docId) === docId;
  const contents = doc?.contents ?? "";
  const headings = useMemo(
    () => (ready && docId !== null ? documentHeadings(renderer.update(contents)) : NONE),
    [ready, docId, renderer, contents],
  );
  const latest = useRef<readonly OutlineHeading[]>(NONE);
  latest.current = headings;
  const shown = useRef<readonly OutlineHeading[]>(NONE);
  if (!sameTree(shown.current, headings)) shown.current = headings;
  return { tree: shown.current, latest };
}
