import type { TreeNode } from "../host";

/** The file nodes of a tree in depth-first order, each folder replaced by its flattened children. */
export function flattenFiles(tree: readonly TreeNode[]): TreeNode[] {
  const files: TreeNode[] = [];
  const walk = (nodes: readonly TreeNode[]) => {
    for (const node of nodes) {
      if (node.isDir) walk(node.children);
      else files.push(node);
    }
  };
  walk(tree);
  return files;
}

/** The explorer's active path: the focused document's path, none when it is untitled or absent. */
export function explorerActivePath(doc: { readonly path: string } | null | undefined): string | null {
  if (doc === null || doc === undefined || doc.path.startsWith("untitled://")) return null;
  return doc.path;
}
