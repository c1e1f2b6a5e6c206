// The header's trail for a document: root name, folders, file name.

import { displayName, rootLabel } from "../documents/paths";

export interface Breadcrumbs {
  readonly rootName?: string;
  readonly folders: readonly string[];
  readonly fileName: string;
}

export function breadcrumbsFor(path: string, root: string | null | undefined): Breadcrumbs {
  const fileName = displayName(path);
  if (!root) return { folders: [], fileName };
  const next = path.charAt(root.length);
  if (!path.startsWith(root) || (next !== "/" && next !== "\\")) return { folders: [], fileName };
  const pieces = path
    .slice(root.length + 1)
    .split(/[/\\]/)
    .filter((piece) => piece !== "");
  return { rootName: rootLabel(root), folders: pieces.slice(0, -1), fileName };
}
