// YAML front matter: a block at the very start of the document between two
// lines "---" (the closing one may also be "..."). It is shown as a small
// table of its keys and values, or not at all, as the user prefers; text that
// is not a YAML mapping is shown as it was written. A "---" anywhere else is a
// thematic break as always.
import type MarkdownIt from "markdown-it";
import type StateBlock from "markdown-it/lib/rules_block/state_block.mjs";
import { parseDocument } from "yaml";
import { escapeHtml } from "../escape";

/** How the front matter is shown: as a table, or hidden. */
export type FrontMatterDisplay = "table" | "hidden";

/** Where the parsed text starts in the document, when it is a part of it. */
export interface RegionEnv {
  plumetaOffset?: number;
}

const OPEN = /^---[ \t]*$/;
const CLOSE = /^(?:---|\.\.\.)[ \t]*$/;
const CLOSE_LINE = /^(?:---|\.\.\.)[ \t]*$/gm;

/** Where the front matter of a text ends (after its closing line), or -1 without one. */
export function frontMatterEnd(text: string): number {
  const first = text.indexOf("\n");
  if (first === -1 || !OPEN.test(text.slice(0, first))) return -1;
  CLOSE_LINE.lastIndex = first + 1;
  const close = CLOSE_LINE.exec(text);
  return close === null ? -1 : close.index + close[0].length;
}

function lineOf(state: StateBlock, line: number): string {
  return state.src.slice(state.bMarks[line]! + state.tShift[line]!, state.eMarks[line]!);
}

function frontMatterRule(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  if (startLine !== 0 || state.parentType !== "root" || state.tShift[0] !== 0) return false;
  if (((state.env as RegionEnv).plumetaOffset ?? 0) !== 0) return false;
  if (!OPEN.test(lineOf(state, 0))) return false;
  let close = 1;
  while (close < endLine && !(state.tShift[close] === 0 && CLOSE.test(lineOf(state, close)))) close++;
  if (close >= endLine) return false;
  if (silent) return true;
  const token = state.push("front_matter", "", 0);
  token.block = true;
  token.content = state.getLines(1, close, 0, true);
  token.map = [0, close + 1];
  state.line = close + 1;
  return true;
}

// Nested values deeper than this are written as YAML text.
const MAX_DEPTH = 3;
// At most this many entries of one mapping or list are shown.
const MAX_ENTRIES = 200;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value) && !(value instanceof Date);
}

function scalarText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (value instanceof Date) return value.toISOString().replace(/T00:00:00\.000Z$/, "");
  return String(value);
}

function valueHtml(value: unknown, depth: number): string {
  if (Array.isArray(value)) {
    if (value.every((item) => !Array.isArray(item) && !isPlainObject(item))) {
      return escapeHtml(value.slice(0, MAX_ENTRIES).map(scalarText).join(", "));
    }
    if (depth >= MAX_DEPTH) return `<code>${escapeHtml(JSON.stringify(value).slice(0, 2000))}</code>`;
    return (
      "<ul>" +
      value
        .slice(0, MAX_ENTRIES)
        .map((item) => `<li>${valueHtml(item, depth + 1)}</li>`)
        .join("") +
      "</ul>"
    );
  }
  if (isPlainObject(value)) {
    if (depth >= MAX_DEPTH) return `<code>${escapeHtml(JSON.stringify(value).slice(0, 2000))}</code>`;
    return tableHtml(value, depth + 1);
  }
  return escapeHtml(scalarText(value));
}

function tableHtml(mapping: Record<string, unknown>, depth: number): string {
  const rows = Object.entries(mapping)
    .slice(0, MAX_ENTRIES)
    .map(([key, value]) => `<tr><th scope="row">${escapeHtml(key)}</th><td>${valueHtml(value, depth)}</td></tr>`)
    .join("");
  return `<table><tbody>${rows}</tbody></table>`;
}

/** The front matter shown as a table, or as its text when it is no mapping. */
export function renderFrontMatter(yamlText: string): string {
  if (yamlText.trim() === "") return "";
  let value: unknown;
  try {
    const document = parseDocument(yamlText, { prettyErrors: false });
    value = document.errors.length > 0 ? undefined : document.toJS({ maxAliasCount: 50 });
  } catch {
    value = undefined;
  }
  const body = isPlainObject(value)
    ? tableHtml(value, 1)
    : `<pre class="plumeta-front-matter__source"><code>${escapeHtml(yamlText)}</code></pre>`;
  return `<div class="plumeta-front-matter" role="region" aria-label="Metadatos del documento">${body}</div>\n`;
}

export function useFrontMatter(md: MarkdownIt, display: FrontMatterDisplay): void {
  md.block.ruler.before("table", "front_matter", frontMatterRule);
  md.renderer.rules.front_matter = (tokens, idx) =>
    display === "hidden" ? "" : renderFrontMatter(tokens[idx]!.content);
}
