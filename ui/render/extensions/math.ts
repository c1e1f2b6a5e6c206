// Math: inline `$…$`, display `$$…$$` and ```math fences, typeset with KaTeX.
// Which dollar signs delimit math follows GitHub: a dollar sign opens only
// when no letter or digit stands before it and closes only when none follows,
// so "$5 y $10" stays text. A formula KaTeX cannot read shows its source in
// the error colour, with the reason as its tooltip.
//
// The preview leaves formulas as their source ("pending") and typesets a
// block's formulas only when the block comes near the visible part of the
// pane: KaTeX takes a few milliseconds per formula, which a document with
// hundreds of them would otherwise spend before its first screen shows.
import katex from "katex";
import mathSyntax from "@vscode/markdown-it-katex";
import type MarkdownIt from "markdown-it";
import { escapeHtml } from "../escape";

/**
 * How formulas are written: typeset for a page, as MathML alone for a
 * document converter, or as their source in a pending box that
 * `typesetFormulas` turns into exactly what "katex" gives.
 */
export type MathOutput = "katex" | "mathml" | "pending";

const KATEX_OPTIONS = {
  throwOnError: true,
  // No \href, \url, \includegraphics or \html… commands: nothing typed in a
  // formula may link, load or add markup.
  trust: false,
  strict: "ignore",
  // Bounds what a hostile formula can cost: sizes in em, macro expansions.
  maxSize: 50,
  maxExpand: 1000,
} as const;

// Typesetting costs far more than parsing, and the preview renders the same
// formulas again on every change of their block: the results are kept.
const CACHE_LIMIT = 4000;
const cache = new Map<string, string>();

const PENDING_CLASS = "plumeta-math-pending";

/**
 * A formula not typeset yet: its source, in a box of the kind the formula
 * takes. Only this module writes the class; text in the document reaches the
 * HTML escaped, so the marker cannot come from what the user typed.
 */
function pendingFormula(source: string, display: boolean): string {
  const kind = display ? ` ${PENDING_CLASS}--display` : "";
  return `<span class="${PENDING_CLASS}${kind}">${escapeHtml(source)}</span>`;
}

const PENDING_FORMULA = new RegExp(`<span class="${PENDING_CLASS}( ${PENDING_CLASS}--display)?">([^<]*)</span>`, "g");
const ENTITY = /&(amp|lt|gt|quot);/g;
const ENTITY_TEXT: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"' };

/** Whether HTML holds formulas still to be typeset. */
export function hasPendingMath(html: string): boolean {
  return html.includes(PENDING_CLASS);
}

/** `html` with every pending formula typeset, as the "katex" output writes it. */
export function typesetFormulas(html: string): string {
  if (!hasPendingMath(html)) return html;
  return html.replace(PENDING_FORMULA, (_match, display: string | undefined, escaped: string) =>
    renderFormula(
      escaped.replace(ENTITY, (_entity, name: string) => ENTITY_TEXT[name]!),
      display !== undefined,
      "katex",
    ),
  );
}

/** The HTML of one formula, inline or on its own line. */
export function renderFormula(source: string, display: boolean, output: MathOutput): string {
  if (output === "pending") return pendingFormula(source, display);
  const key = (display ? "D" : "I") + (output === "katex" ? "K" : "M") + source;
  const known = cache.get(key);
  if (known !== undefined) return known;
  let html: string;
  try {
    html = katex.renderToString(source, {
      ...KATEX_OPTIONS,
      displayMode: display,
      output: output === "katex" ? "htmlAndMathml" : "mathml",
    });
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    const delimiter = display ? "$$" : "$";
    html =
      `<span class="plumeta-math-error" title="${escapeHtml(reason)}">` +
      escapeHtml(delimiter + source + delimiter) +
      "</span>";
  }
  if (cache.size >= CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  cache.set(key, html);
  return html;
}

/**
 * The plug-in is a CommonJS module whose function is its `default` export;
 * depending on the bundler's interop the import is that function or the
 * module object holding it.
 */
function commonJsDefault<T>(imported: T): T {
  const module = imported as { default?: T };
  return typeof imported === "function" ? imported : (module.default ?? imported);
}

/** A formula standing as a block of its own. */
export function renderMathBlock(source: string, output: MathOutput): string {
  return `<div class="plumeta-math">${renderFormula(source.trim(), true, output)}</div>\n`;
}

/** A parsing rule as markdown-it keeps it. */
interface KeptRule<Fn> {
  name: string;
  fn: Fn;
  alt: string[];
}

/**
 * Puts a cheap test in front of one of the plug-in's parsing rules. Its rules
 * look at the text through new strings (`src.slice(pos, pos + 2)`), and
 * markdown-it tries them at every line and at every punctuation mark of every
 * paragraph, math or not; a character code comparison first keeps a text
 * without dollar signs as fast as it was without the plug-in.
 */
function guardRule<Fn extends (...args: never[]) => boolean>(
  ruler: { at(name: string, fn: Fn, options?: { alt: string[] }): void },
  name: string,
  guard: (...args: Parameters<Fn>) => boolean,
): void {
  // markdown-it offers no way to read a rule back; its list is a plain field.
  const kept = (ruler as unknown as { __rules__: KeptRule<Fn>[] }).__rules__.find((rule) => rule.name === name);
  if (kept === undefined) throw new Error(`No parsing rule ${name}`);
  const rule = kept.fn;
  const guarded = ((...args: Parameters<Fn>) => guard(...args) && rule(...args)) as Fn;
  ruler.at(name, guarded, { alt: kept.alt });
}

const DOLLAR = 0x24;

export function useMath(md: MarkdownIt, output: MathOutput): void {
  md.use(commonJsDefault(mathSyntax));
  guardRule(md.inline.ruler, "math_inline", (state) => state.src.charCodeAt(state.pos) === DOLLAR);
  guardRule(
    md.inline.ruler,
    "math_inline_block",
    (state) => state.src.charCodeAt(state.pos) === DOLLAR && state.src.charCodeAt(state.pos + 1) === DOLLAR,
  );
  guardRule(md.block.ruler, "math_block", (state, start) => {
    const pos = state.bMarks[start]! + state.tShift[start]!;
    return state.src.charCodeAt(pos) === DOLLAR && state.src.charCodeAt(pos + 1) === DOLLAR;
  });
  const rules = md.renderer.rules;
  rules.math_inline = (tokens, idx) => {
    const content = tokens[idx]!.content;
    // $`…`$ holds a formula written between backticks.
    const ticked = content.length > 2 && content.startsWith("`") && content.endsWith("`");
    return renderFormula(ticked ? content.slice(1, -1) : content, false, output);
  };
  // $$…$$ inside a paragraph comes as a token without lines: it is shown on
  // a line of its own, within the paragraph.
  rules.math_block = (tokens, idx) => {
    const token = tokens[idx]!;
    return token.map === null
      ? renderFormula(token.content.trim(), true, output)
      : renderMathBlock(token.content, output);
  };
}

/** Whether rendered HTML holds a typeset formula. */
export function hasMath(html: string): boolean {
  return html.includes('class="katex');
}
