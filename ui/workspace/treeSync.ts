// Keeping the workspace tree in step with the disk without listing the whole
// root again: one folder's fresh listing (its own entries, subfolders without
// their children) is laid into the tree in place of the old one. Folders
// that were there keep what was listed below them; folders that are new
// take their own listing; everything that did not change keeps its identity,
// so the views draw again only what changed.

import type { TreeNode } from "../host";

/** Whether `path` is `folder` or lies below it ("/" or "\" after it). */
export function isAtOrBelow(folder: string, path: string): boolean {
  if (path === folder) return true;
  if (!path.startsWith(folder)) return false;
  const next = path.charAt(folder.length);
  return next === "/" || next === "\\" || folder.endsWith("/") || folder.endsWith("\\");
}

/** The path of an entry at or below `from` once `from` became `to`. */
export function movedPath(path: string, from: string, to: string): string {
  return path === from ? to : to + path.slice(from.length);
}

/** The children of `folder` in the tree (the tree itself for the root); null when it is not in it. */
export function childrenOf(tree: readonly TreeNode[], root: string, folder: string): readonly TreeNode[] | null {
  if (folder === root) return tree;
  let level: readonly TreeNode[] = tree;
  for (;;) {
    const next = level.find((node) => node.isDir && isAtOrBelow(node.path, folder));
    if (next === undefined) return null;
    if (next.path === folder) return next.children;
    level = next.children;
  }
}

/**
 * The subfolders of a fresh listing of `folder` that the tree does not know
 * yet: their own listing must be fetched whole.
 */
export function newSubfolders(tree: readonly TreeNode[], root: string, folder: string, listing: readonly TreeNode[]): string[] {
  const old = childrenOf(tree, root, folder) ?? [];
  const known = new Set(old.filter((node) => node.isDir).map((node) => node.path));
  return listing.filter((node) => node.isDir && !known.has(node.path)).map((node) => node.path);
}

function sameNode(a: TreeNode, b: TreeNode): boolean {
  return a.path === b.path && a.name === b.name && a.isDir === b.isDir && (!a.isDir || a.children === b.children);
}

/**
 * The tree with `folder`'s entries replaced by `listing`. Subfolders already
 * in the tree keep their children; new ones take theirs from `subtrees`
 * (none when absent). The same tree when nothing changed; the tree as it
 * was when `folder` is not in it.
 */
export function withFolderListing(
  tree: readonly TreeNode[],
  root: string,
  folder: string,
  listing: readonly TreeNode[],
  subtrees: ReadonlyMap<string, readonly TreeNode[]> = new Map(),
): readonly TreeNode[] {
  const old = childrenOf(tree, root, folder);
  if (old === null) return tree;
  const byPath = new Map(old.map((node) => [node.path, node]));
  const merged = listing.map((fresh): TreeNode => {
    const before = byPath.get(fresh.path);
    if (fresh.isDir) {
      const children = before?.isDir ? before.children : ((subtrees.get(fresh.path) ?? fresh.children) as TreeNode[]);
      const node = { ...fresh, children: children as TreeNode[] };
      return before !== undefined && sameNode(before, node) ? before : node;
    }
    return before !== undefined && sameNode(before, fresh) ? before : fresh;
  });
  if (merged.length === old.length && merged.every((node, i) => node === old[i])) return tree;
  return replaceChildren(tree, root, folder, merged);
}

function replaceChildren(tree: readonly TreeNode[], root: string, folder: string, children: TreeNode[]): readonly TreeNode[] {
  if (folder === root) return children;
  return tree.map((node) => {
    if (!node.isDir || !isAtOrBelow(node.path, folder)) return node;
    if (node.path === folder) return { ...node, children };
    return { ...node, children: replaceChildren(node.children, root, folder, children) as TreeNode[] };
  });
}

/** Every folder path of the tree, depth first. */
export function folderPaths(tree: readonly TreeNode[]): string[] {
  const out: string[] = [];
  const walk = (nodes: readonly TreeNode[]) => {
    for (const node of nodes) {
      if (!node.isDir) continue;
      out.push(node.path);
      walk(node.children);
    }
  };
  walk(tree);
  return out;
}

/** The folder that holds `path` ("/r/a" for "/r/a/x.md"); the path itself when it has no separator. */
export function parentOf(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  if (cut < 0) return path;
  return cut === 0 ? path.slice(0, 1) : path.slice(0, cut);
}
