// What the command palette lists for a query: the open documents, the
// workspace files that are not open, and the six actions. A plain,
// case-insensitive substring test in the lists' own order; no ranking.

import { COMMANDS, type CommandId } from "../commands/commands";

export interface PaletteDoc {
  readonly id: string;
  /** The display name ("Sin título.md" for an untitled document). */
  readonly name: string;
  /** The file path; the empty text for an untitled document. */
  readonly path: string;
}

/** A command the palette offers; the command table says which. */
export type PaletteActionId = CommandId;

export interface PaletteAction {
  readonly id: PaletteActionId;
  readonly label: string;
  /** The key named in its shortcut label, or none. */
  readonly key: string | null;
}

export const PALETTE_ACTIONS: readonly PaletteAction[] = Object.freeze(
  COMMANDS.flatMap((command) =>
    command.palette === undefined ? [] : [{ id: command.id, label: command.palette.label, key: command.shortcut ?? null }],
  ),
);

export interface PaletteResult {
  readonly docs: readonly PaletteDoc[];
  /** Whole paths, in the order of the tree. */
  readonly files: readonly string[];
  readonly actions: readonly PaletteAction[];
}

// Work kept per file list. The list changes only with the tree, while the
// query changes on every keystroke, so each keystroke should cost as little
// as possible. The lower-case paths are made once and joined into one text,
// which a keystroke searches with `indexOf` from match to match: one native
// scan of the whole list rather than a call per path, and no work at all for
// the paths between two matches. Recent queries (the way back when erasing)
// are answered from memory.
interface Matches {
  readonly paths: readonly string[];
  /** Positions of `paths` in the file list, ascending. */
  readonly indices: Int32Array;
}

interface FileIndex {
  /** Every lower-case path followed by SEPARATOR, in the list's order. */
  readonly text: string;
  /** Where each path starts in `text`, and one more entry: the text's length. */
  readonly starts: Int32Array;
  /** Positions of each path in the file list (one, unless the list repeats it). */
  readonly position: ReadonlyMap<string, number | number[]>;
  /** Matches of recent non-empty queries, oldest first. */
  readonly recent: Map<string, Matches>;
}

/** No path holds it, so no match runs from one path into the next. */
const SEPARATOR = "\0";
const RECENT_QUERIES = 8;
const fileIndexes = new WeakMap<readonly string[], FileIndex>();

function indexOf(files: readonly string[]): FileIndex {
  let index = fileIndexes.get(files);
  if (index === undefined) {
    const position = new Map<string, number | number[]>();
    files.forEach((path, i) => {
      const seen = position.get(path);
      if (seen === undefined) position.set(path, i);
      else if (typeof seen === "number") position.set(path, [seen, i]);
      else seen.push(i);
    });
    // Lower-casing may change a path's length ("İ" becomes two code units),
    // so the starts are counted on the lower-case paths themselves.
    const lower = files.map((path) => path.toLowerCase());
    const starts = new Int32Array(files.length + 1);
    let at = 0;
    lower.forEach((path, i) => {
      starts[i] = at;
      at += path.length + SEPARATOR.length;
    });
    starts[files.length] = at;
    const text = lower.length === 0 ? "" : lower.join(SEPARATOR) + SEPARATOR;
    index = { text, starts, position, recent: new Map() };
    fileIndexes.set(files, index);
  }
  return index;
}

/** Positions in the file list of the paths holding `q`, ascending. */
function scan(index: FileIndex, q: string): Int32Array {
  const { text, starts } = index;
  const count = starts.length - 1;
  if (q.includes(SEPARATOR)) return new Int32Array(0);
  const found = new Int32Array(count);
  let n = 0;
  let line = 0;
  let at = text.indexOf(q);
  while (at >= 0) {
    // The matches come in order, so the path holding one is found by walking on.
    while ((starts[line + 1] as number) <= at) line += 1;
    found[n] = line;
    n += 1;
    line += 1;
    if (line >= count) break;
    at = text.indexOf(q, starts[line] as number);
  }
  return found.slice(0, n);
}

function matchesOf(files: readonly string[], index: FileIndex, q: string): Matches {
  const known = index.recent.get(q);
  if (known !== undefined) {
    index.recent.delete(q);
    index.recent.set(q, known);
    return known;
  }
  const indices = scan(index, q);
  const paths = new Array<string>(indices.length);
  for (let k = 0; k < indices.length; k += 1) paths[k] = files[indices[k] as number] as string;
  const matches = { paths, indices };
  index.recent.set(q, matches);
  if (index.recent.size > RECENT_QUERIES) {
    const oldest = index.recent.keys().next().value as string;
    index.recent.delete(oldest);
  }
  return matches;
}

function firstAtLeast(sorted: Int32Array, value: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if ((sorted[mid] as number) < value) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export function normaliseQuery(query: string): string {
  return query.trim().toLowerCase();
}

export function filterPalette(query: string, docs: readonly PaletteDoc[], files: readonly string[]): PaletteResult {
  const q = normaliseQuery(query);
  const matches = (text: string): boolean => q === "" || text.toLowerCase().includes(q);

  const shownDocs = q === "" ? docs : docs.filter((doc) => matches(doc.name) || matches(doc.path));

  const index = indexOf(files);
  const found: Matches | null = q === "" ? null : matchesOf(files, index, q);
  const paths = found === null ? files : found.paths;

  // A file open as a document is listed under the documents only, whether
  // that document matched or not. Every copy of its path leaves the list.
  const open: number[] = [];
  for (const doc of docs) {
    const at = doc.path === "" ? undefined : index.position.get(doc.path);
    if (typeof at === "number") open.push(at);
    else if (at !== undefined) open.push(...at);
  }
  if (open.length === 0) return { docs: shownDocs, files: paths, actions: PALETTE_ACTIONS };

  const shown = paths.slice();
  const unique = [...new Set(open)].sort((a, b) => b - a);
  for (const i of unique) {
    const at = found === null ? i : firstAtLeast(found.indices, i);
    if (found === null || found.indices[at] === i) shown.splice(at, 1);
  }
  return { docs: shownDocs, files: shown, actions: PALETTE_ACTIONS };
}

/** The last segment of a path, split at "/" and "\". */
export function fileLabel(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut < 0 ? path : path.slice(cut + 1);
}
