// One incremental renderer per open document, shared by everything that needs
// the document's blocks: its previews (one per editor group showing it) and
// the outline. Each text is then parsed once, however many views read it.
import { useEffect, useMemo } from "react";
import type { FrontMatterDisplay } from "./extensions";
import { IncrementalRenderer } from "./incremental";

interface Entry {
  readonly renderer: IncrementalRenderer;
  holders: number;
}

const entries = new Map<string, Entry>();

/**
 * What the previews' renderers are made with: the preview typesets a block's
 * formulas only when the block comes near (MarkdownPreview).
 */
const previewOptions = (frontMatter: FrontMatterDisplay) => ({ frontMatter, math: "pending" as const });

const keyOf = (docId: string, frontMatter: FrontMatterDisplay): string => `${frontMatter}\n${docId}`;

/** The renderer shared for a document; made on first use. */
export function sharedRenderer(docId: string, frontMatter: FrontMatterDisplay = "table"): IncrementalRenderer {
  const key = keyOf(docId, frontMatter);
  let entry = entries.get(key);
  if (entry === undefined) {
    entry = { renderer: new IncrementalRenderer(previewOptions(frontMatter)), holders: 0 };
    entries.set(key, entry);
  }
  return entry.renderer;
}

/** Marks `renderer` as in use for its document until the returned function is called. */
function hold(key: string, renderer: IncrementalRenderer): () => void {
  let entry = entries.get(key);
  // Dropped meanwhile (its last holder went), or never kept: kept again.
  if (entry === undefined || entry.renderer !== renderer) {
    entry = { renderer, holders: 0 };
    entries.set(key, entry);
  }
  const held = entry;
  held.holders++;
  return () => {
    held.holders--;
    if (held.holders === 0 && entries.get(key) === held) entries.delete(key);
  };
}

/**
 * The renderer of a document, shared with every other view of it for as long
 * as one of them is mounted; without a document, a renderer of its own.
 */
export function useSharedRenderer(docId: string | undefined, frontMatter: FrontMatterDisplay): IncrementalRenderer {
  const renderer = useMemo(
    () => (docId === undefined ? new IncrementalRenderer(previewOptions(frontMatter)) : sharedRenderer(docId, frontMatter)),
    [docId, frontMatter],
  );
  useEffect(
    () => (docId === undefined ? undefined : hold(keyOf(docId, frontMatter), renderer)),
    [docId, frontMatter, renderer],
  );
  return renderer;
}

/** How many documents have a shared renderer now; for tests. */
export function sharedRendererCount(): number {
  return entries.size;
}
