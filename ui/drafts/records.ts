// What a draft holds on disk. Two kinds of record:
//  - "doc": one document with unsaved changes (its text, where it lives,
//    where the user was in it, and the version of its file when it was read
//    or last saved);
//  - "layout": the tabs, groups and view modes, naming each tab by its draft
//    (unsaved documents), its path (saved documents) or as a new empty
//    untitled document. Written only while some document has a draft.

import type { ViewState } from "../documents/store";
import type { GroupId, ViewMode } from "../groups/groups";

export const LAYOUT_ID = "session";

export interface DocDraft {
  kind: "doc";
  /** The file's path; null for an untitled document. */
  path: string | null;
  contents: string;
  /** The version of the file the document was read from or last saved to. */
  version: string | null;
  viewState: ViewState;
  /** The file's text encoding when it is not UTF-8. */
  encoding?: "windows-1252";
}

export type TabRef =
  | { draft: string }
  | { path: string; viewState: ViewState; encoding?: "windows-1252" }
  | { untitled: true };

export interface LayoutGroup {
  id: GroupId;
  mode: ViewMode;
  tabs: TabRef[];
  /** Index into `tabs` of the shown tab, or -1. */
  active: number;
}

export interface LayoutDraft {
  kind: "layout";
  groups: LayoutGroup[];
  focused: GroupId;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const MODES: readonly string[] = ["editor", "split", "preview"];

export function readViewState(value: unknown): ViewState {
  if (!isObject(value)) return {};
  const out: Record<string, unknown> = {};
  for (const key of ["cursor", "scrollTop", "line", "column"] as const) {
    const n = value[key];
    if (typeof n === "number" && Number.isFinite(n)) out[key] = n;
  }
  const split = value.splitLayout;
  if (isObject(split) && Number.isFinite(split.editor) && Number.isFinite(split.preview)) {
    out.splitLayout = { editor: split.editor as number, preview: split.preview as number };
  }
  return out as ViewState;
}

/** A stored value as a document draft, or null when it is not one. */
export function readDocDraft(value: unknown): DocDraft | null {
  if (!isObject(value) || value.kind !== "doc") return null;
  if (typeof value.contents !== "string") return null;
  if (value.path !== null && typeof value.path !== "string") return null;
  if (typeof value.path === "string" && value.path.length === 0) return null;
  const version = typeof value.version === "string" ? value.version : null;
  return {
    kind: "doc",
    path: value.path,
    contents: value.contents,
    version,
    viewState: readViewState(value.viewState),
    ...readEncoding(value),
  };
}

/** The encoding field of a stored record; drafts from before it have none (UTF-8). */
function readEncoding(value: Record<string, unknown>): { encoding?: "windows-1252" } {
  return value.encoding === "windows-1252" ? { encoding: "windows-1252" } : {};
}

function readTab(value: unknown): TabRef | null {
  if (!isObject(value)) return null;
  if (typeof value.draft === "string") return { draft: value.draft };
  if (typeof value.path === "string" && value.path.length > 0) {
    return { path: value.path, viewState: readViewState(value.viewState), ...readEncoding(value) };
  }
  if (value.untitled === true) return { untitled: true };
  return null;
}

/** A stored value as a layout, or null when it is not one. */
export function readLayout(value: unknown): LayoutDraft | null {
  if (!isObject(value) || value.kind !== "layout" || !Array.isArray(value.groups)) return null;
  const groups: LayoutGroup[] = [];
  for (const g of value.groups) {
    if (!isObject(g) || (g.id !== "1" && g.id !== "2") || !Array.isArray(g.tabs)) continue;
    if (groups.some((other) => other.id === g.id)) continue;
    const tabs = g.tabs.map(readTab).filter((t): t is TabRef => t !== null);
    const mode = typeof g.mode === "string" && MODES.includes(g.mode) ? (g.mode as ViewMode) : "split";
    const active = typeof g.active === "number" && Number.isInteger(g.active) ? g.active : -1;
    groups.push({ id: g.id, mode, tabs, active: active >= 0 && active < tabs.length ? active : tabs.length - 1 });
    if (groups.length === 2) break;
  }
  if (groups.length === 0) return null;
  const focused = groups.some((g) => g.id === value.focused) ? (value.focused as GroupId) : groups[0]!.id;
  return { kind: "layout", groups, focused };
}
