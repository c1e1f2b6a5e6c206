// The results of the workspace search as the panel shows them, built from the
// host's events: files in the order they were found, each with its lines.
// Events of an earlier search (another id) are ignored.

export const SEARCH_EVENT = "plumeta://search";

export interface SearchLine {
  readonly line: number;
  readonly text: string;
  /** Matches within `text`, [from, to) in UTF-16 code units. */
  readonly ranges: readonly (readonly [number, number])[];
}

export interface SearchFile {
  readonly path: string;
  /** Matches in the file, also those not shown. */
  readonly count: number;
  readonly lines: readonly SearchLine[];
}

export interface SearchEvent {
  readonly id: string;
  readonly done: boolean;
  readonly files: readonly SearchFile[];
  readonly matched?: number;
  readonly truncated?: boolean;
}

export interface SearchResults {
  /** The search these results belong to; null before any. */
  readonly id: string | null;
  readonly query: string;
  readonly files: readonly SearchFile[];
  /** Lines shown in all files. */
  readonly matched: number;
  readonly done: boolean;
  /** The search stopped at its limit of matches. */
  readonly truncated: boolean;
  /** The failure message, in Spanish, when the search could not start. */
  readonly error: string | null;
}

export const NO_RESULTS: SearchResults = Object.freeze({
  id: null,
  query: "",
  files: [],
  matched: 0,
  done: true,
  truncated: false,
  error: null,
});

/** A search that has just started: nothing found yet. */
export function started(id: string, query: string): SearchResults {
  return { ...NO_RESULTS, id, query, done: false };
}

/** The results after one host event; the same object when the event is not for them. */
export function applySearchEvent(results: SearchResults, event: SearchEvent): SearchResults {
  if (results.id === null || event.id !== results.id || results.done) return results;
  const files = event.files.length === 0 ? results.files : [...results.files, ...event.files];
  const matched = results.matched + event.files.reduce((sum, file) => sum + file.lines.length, 0);
  if (!event.done) return { ...results, files, matched };
  return { ...results, files, matched, done: true, truncated: event.truncated === true };
}

/** Splits a line's text into plain and matched pieces, in order. */
export function highlightPieces(text: string, ranges: SearchLine["ranges"]): { text: string; match: boolean }[] {
  const pieces: { text: string; match: boolean }[] = [];
  let at = 0;
  for (const [from, to] of [...ranges].sort((a, b) => a[0] - b[0])) {
    const start = Math.max(from, at);
    const end = Math.min(to, text.length);
    if (end <= start) continue;
    if (start > at) pieces.push({ text: text.slice(at, start), match: false });
    pieces.push({ text: text.slice(start, end), match: true });
    at = end;
  }
  if (at < text.length) pieces.push({ text: text.slice(at), match: false });
  return pieces;
}

/** The summary line under the field. */
export function summaryText(results: SearchResults): string {
  if (results.error !== null) return results.error;
  if (results.id === null) return "";
  const files = results.files.length;
  if (!results.done) return files === 0 ? "Buscando…" : `Buscando… ${plural(results.matched, "resultado", "resultados")} en ${plural(files, "archivo", "archivos")}`;
  if (files === 0) return `Sin resultados para «${results.query}»`;
  const found = `${plural(results.matched, "resultado", "resultados")} en ${plural(files, "archivo", "archivos")}`;
  return results.truncated ? `${found} (la búsqueda se detuvo en ${results.matched}; afina la consulta)` : found;
}

function plural(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/** The path of a file relative to the workspace root, for display. */
export function relativePath(path: string, root: string | null): string {
  if (root !== null && path.startsWith(root)) {
    const rest = path.slice(root.length).replace(/^[/\\]+/, "");
    if (rest !== "") return rest;
  }
  return path;
}
