// What the shell hands the palette: the open documents as {id, name, path}
// and the workspace files as paths, each rebuilt only when its source changes.

import { useMemo, useRef } from "react";
import { displayName, isUntitled } from "../documents/paths";
import type { PaletteDoc } from "./filterPalette";

/** Untitled documents go by their display name and have no path. */
export function paletteDocs(docs: readonly { readonly id: string; readonly path: string }[]): PaletteDoc[] {
  return docs.map((doc) => ({
    id: doc.id,
    name: displayName(doc.path),
    path: isUntitled(doc.path) ? "" : doc.path,
  }));
}

const sameDocs = (a: readonly PaletteDoc[], b: readonly PaletteDoc[]) =>
  a.length === b.length && a.every((doc, i) => doc.id === b[i]?.id && doc.path === b[i]?.path);

/**
 * The palette's documents. The store's list changes with every keystroke in
 * the editor; the result keeps its identity until an id or a path changes.
 */
export function usePaletteDocs(docs: readonly { readonly id: string; readonly path: string }[]): readonly PaletteDoc[] {
  const last = useRef<readonly PaletteDoc[]>([]);
  return useMemo(() => {
    const next = paletteDocs(docs);
    if (!sameDocs(next, last.current)) last.current = next;
    return last.current;
  }, [docs]);
}

/** A node of the workspace tree, as far as the palette looks at it. */
export interface PaletteTreeNode {
  readonly path: string;
  readonly isDir: boolean;
  readonly children?: readonly PaletteTreeNode[];
}

/** Every file of the tree as a path, depth first, folders left out. */
export function paletteFiles(tree: readonly PaletteTreeNode[]): string[] {
  const paths: string[] = [];
  const walk = (nodes: readonly PaletteTreeNode[]) => {
    for (const node of nodes) {
      if (node.isDir) walk(node.children ?? []);
      else paths.push(node.path);
    }
  };
  walk(tree);
  return paths;
}

/** The palette's files, rebuilt only when the tree changes. */
export function usePaletteFiles(tree: readonly PaletteTreeNode[]): readonly string[] {
  return useMemo(() => paletteFiles(tree), [tree]);
}
