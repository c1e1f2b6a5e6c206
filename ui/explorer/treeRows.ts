import type { TreeNode } from "../host";

/** One visible row of the tree: a node at a depth (0 for the top level). */
export interface TreeRow {
  readonly node: TreeNode;
  readonly depth: number;
  readonly expanded: boolean;
}

/** The rows on show: every node, except the insides of collapsed folders. */
export function visibleRows(tree: readonly TreeNode[], collapsed: ReadonlySet<string>): TreeRow[] {
  const rows: TreeRow[] = [];
  const walk = (nodes: readonly TreeNode[], depth: number) => {
    for (const node of nodes) {
      const expanded = node.isDir && !collapsed.has(node.path);
      rows.push({ node, depth, expanded });
      if (expanded && node.children.length > 0) walk(node.children, depth + 1);
    }
  };
  walk(tree, 0);
  return rows;
}

/** Left space of a row: folders line up their chevron, files their name with a folder's name. */
export function rowIndent(row: Pick<TreeRow, "depth"> & { node: Pick<TreeNode, "isDir"> }): number {
  return 10 + 11 * row.depth + (row.node.isDir ? 0 : 14);
}
