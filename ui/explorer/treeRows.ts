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

/** What a key does in the tree, from the row at `index`, as in a desktop tree view. */
export type TreeKeyOutcome =
  | { readonly kind: "move"; readonly index: number }
  | { readonly kind: "expand" | "collapse"; readonly path: string }
  | null;

export function treeKeyOutcome(rows: readonly TreeRow[], index: number, key: string): TreeKeyOutcome {
  const row = rows[index];
  if (row === undefined) return null;
  const move = (to: number): TreeKeyOutcome => (to >= 0 && to < rows.length && to !== index ? { kind: "move", index: to } : null);
  switch (key) {
    case "ArrowDown":
      return move(index + 1);
    case "ArrowUp":
      return move(index - 1);
    case "Home":
      return move(0);
    case "End":
      return move(rows.length - 1);
    case "ArrowRight":
      // A closed folder opens; an open one leads to its first child.
      if (!row.node.isDir) return null;
      if (!row.expanded) return { kind: "expand", path: row.node.path };
      return (rows[index + 1]?.depth ?? -1) > row.depth ? move(index + 1) : null;
    case "ArrowLeft": {
      // An open folder closes; anything else goes to its folder.
      if (row.node.isDir && row.expanded) return { kind: "collapse", path: row.node.path };
      for (let i = index - 1; i >= 0; i -= 1) if (rows[i]!.depth < row.depth) return move(i);
      return null;
    }
    default:
      return null;
  }
}
