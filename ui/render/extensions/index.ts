// The renderer's extensions to the core dialect, registered in one place:
// front matter, footnotes, math and alerts, plus the heading anchors that
// the shown document gets. An extension is a module of this folder with a
// `use…` function taking the parser; one whose output can depend on text far
// from the changed lines also names the marks that make the preview render
// the whole document again (`WHOLE_DOCUMENT_MARKS`).
import type MarkdownIt from "markdown-it";
import { useAlerts } from "./alerts";
import { useFootnotes } from "./footnotes";
import { useFrontMatter, type FrontMatterDisplay } from "./frontMatter";
import { useMath, type MathOutput } from "./math";

export type { FrontMatterDisplay } from "./frontMatter";
export type { MathOutput } from "./math";

/** What the document's reader chose, and whom the output is for. */
export interface RenderOptions {
  /** The front matter as a table (the default) or hidden. */
  frontMatter?: FrontMatterDisplay;
  /**
   * Formulas typeset (the default), as MathML alone, which pandoc makes
   * equations of, or left pending for the preview to typeset when near.
   */
  math?: MathOutput;
}

/**
 * Texts whose presence in changed lines may change blocks elsewhere: a
 * link reference or footnote definition, and a footnote reference (the
 * notes are numbered in order of first reference and listed at the end).
 */
export const WHOLE_DOCUMENT_MARKS: readonly string[] = ["]:", "[^"];

export function useExtensions(md: MarkdownIt, options: RenderOptions = {}): void {
  useFrontMatter(md, options.frontMatter ?? "table");
  useFootnotes(md);
  useMath(md, options.math ?? "katex");
  useAlerts(md);
}
