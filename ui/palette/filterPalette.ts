// What the command palette lists for a query: the open documents, the
// workspace files that are not open, and the six actions. A plain,
// case-insensitive substring test in the lists' own order; no ranking.

export interface PaletteDoc {
  readonly id: string;
  /** The display name ("Sin título.md" for an untitled document). */
  readonly name: string;
  /** The file path; the empty text for an untitled document. */
  readonly path: string;
}

export type PaletteActionId = "open" | "new" | "theme" | "zoom-in" | "zoom-out" | "zoom-reset";

export interface PaletteAction {
  readonly id: PaletteActionId;
  readonly label: string;
  /** The key named in its shortcut label, or none. */
  readonly key: string | null;
}

export const PALETTE_ACTIONS: readonly PaletteAction[] = Object.freeze([
  { id: "open", label: "Abrir archivo…", key: "O" },
  { id: "new", label: "Nuevo documento", key: "N" },
  { id: "theme", label: "Alternar tema", key: null },
  { id: "zoom-in", label: "Aumentar zoom", key: "+" },
  { id: "zoom-out", label: "Reducir zoom", key: "\u2212" },
  { id: "zoom-reset", label: "Restablecer zoom", key: "0" },
]);

export interface PaletteResult {
  readonly docs: readonly PaletteDoc[];
  /** Whole paths, in the order of the tree. */
  readonly files: readonly string[];
  readonly actions: readonly PaletteAction[];
}

// The lower-case form of every path, built once per file list: the list is
// recomputed only when the tree changes, while the query changes per keystroke.
const lowerPaths = new WeakMap<readonly string[], readonly string[]>();

function lowered(files: readonly string[]): readonly string[] {
  let lower = lowerPaths.get(files);
  if (lower === undefined) {
    lower = files.map((path) => path.toLowerCase());
    lowerPaths.set(files, lower);
  }
  return lower;
}

export function normaliseQuery(query: string): string {
  return query.trim().toLowerCase();
}

export function filterPalette(query: string, docs: readonly PaletteDoc[], files: readonly string[]): PaletteResult {
  const q = normaliseQuery(query);
  const matches = (text: string): boolean => q === "" || text.toLowerCase().includes(q);

  const shownDocs = q === "" ? docs : docs.filter((doc) => matches(doc.name) || matches(doc.path));

  // A file open as a document is listed under the documents only, whether
  // that document matched or not.
  const openPaths = new Set<string>();
  for (const doc of docs) if (doc.path !== "") openPaths.add(doc.path);

  const lower = q === "" ? null : lowered(files);
  const shownFiles: string[] = [];
  for (let i = 0; i < files.length; i += 1) {
    const path = files[i] as string;
    if (openPaths.has(path)) continue;
    if (lower !== null && !(lower[i] as string).includes(q)) continue;
    shownFiles.push(path);
  }

  return { docs: shownDocs, files: shownFiles, actions: PALETTE_ACTIONS };
}

/** The last segment of a path, split at "/" and "\". */
export function fileLabel(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut < 0 ? path : path.slice(cut + 1);
}
