// Markdown to HTML: the program's dialect (CommonMark + GFM tables,
// strikethrough, linkify and task lists, and the extensions of ./extensions:
// front matter, footnotes, math and alerts), with code blocks taken out into
// a side list and left behind as placeholders, and Mermaid fences emitted as
// diagram figures.
import { useFileImages } from "./links/fileImages";
import MarkdownIt from "markdown-it";
import taskLists from "markdown-it-task-lists";
import { escapeHtml } from "./escape";
import { useExtensions, type RenderOptions } from "./extensions";
import { renderMathBlock } from "./extensions/math";
import { useOnePassTaskLists } from "./taskListRule";

export { escapeHtml };
export type { RenderOptions };

/** One code block taken out of the rendered HTML. */
export interface FenceRecord {
  /** First word of the info string, lower-cased; empty for indented code. */
  lang: string;
  /** The block's content exactly as parsed, final line break included. */
  code: string;
}

export interface RenderResult {
  html: string;
  fences: FenceRecord[];
}

/** Finds the code placeholders left by `renderMarkdown`. */
export const CODE_PLACEHOLDER = /<!--plumeta:code:(\d+)-->/g;

const codePlaceholder = (index: number): string => `<!--plumeta:code:${index}-->`;

const EXTERNAL_HREF = /^https?:\/\//i;

/** The language word of a fence's info string, as the parser stored it. */
function languageWord(info: string): string {
  const word = info.trim().split(/\s+/)[0] ?? "";
  return word.toLowerCase();
}

export function renderDiagramFigure(source: string): string {
  return (
    '<figure class="plumeta-diagram" data-plumeta-diagram>' +
    '<div class="plumeta-diagram__panel" data-plumeta-diagram-panel>' +
    '<span class="plumeta-diagram__pending">Generando diagrama…</span>' +
    "</div>" +
    '<figcaption class="plumeta-diagram__caption" data-plumeta-diagram-caption>Mermaid</figcaption>' +
    '<pre class="plumeta-diagram__source" data-plumeta-diagram-source hidden>' +
    '<code class="language-mermaid">' +
    escapeHtml(source) +
    "</code></pre>" +
    "</figure>"
  );
}

export function wrapCodeFigure(fence: FenceRecord, preHtml: string): string {
  const label = fence.lang
    ? `<figcaption class="plumeta-lang">${escapeHtml(fence.lang.toUpperCase())}</figcaption>`
    : "";
  return `<figure class="plumeta-code">${label}${preHtml}</figure>`;
}

export function renderPlainCode(fence: FenceRecord): string {
  const classAttr = fence.lang ? ` class="language-${escapeHtml(fence.lang)}"` : "";
  const pre = `<pre class="plumeta-pre"><code${classAttr}>${escapeHtml(fence.code)}</code></pre>`;
  return wrapCodeFigure(fence, pre);
}

/**
 * Whether a text may hold a link the link detector would find. linkify-it
 * finds nothing in a text this does not match: a link with a schema needs
 * "http:", "https:", "ftp:", "mailto:" or "//", an e-mail address "@", and a
 * schema-less host "localhost", "www.", a dot between digits (".1.") or a dot
 * before a top-level domain (ASCII letters, or "рф"). Case-insensitive like
 * linkify-it's own expressions.
 */
export const MAY_HOLD_LINK = /(?:https?|ftp|mailto):|\/\/|@|\.\d{1,3}\.|\.[a-z\u0440]|www\.|localhost/i;

/**
 * Runs linkify-it's tests only on texts that may hold a link. Its
 * expressions are built on large Unicode classes and run far slower in
 * JavaScriptCore than in V8, and most text (a sentence ending in a full stop)
 * holds none of the characters they need.
 */
function gateLinkDetection(md: MarkdownIt): void {
  const linkify = md.linkify;
  const pretest = linkify.pretest.bind(linkify);
  const test = linkify.test.bind(linkify);
  linkify.pretest = (text: string) => MAY_HOLD_LINK.test(text) && pretest(text);
  linkify.test = (text: string) => MAY_HOLD_LINK.test(text) && test(text);
}

/**
 * A parser with the program's options and output rules. Every non-diagram
 * code block it renders is appended to `fences`.
 */
export function createMarkdownParser(fences: FenceRecord[], options: RenderOptions = {}): MarkdownIt {
  const md = new MarkdownIt("default", {
    html: false,
    linkify: true,
    typographer: false,
    breaks: false,
  });
  md.use(taskLists, { enabled: false, label: false, labelAfter: false });
  useOnePassTaskLists(md);
  gateLinkDetection(md);
  useFileImages(md);
  useExtensions(md, options);

  const rules = md.renderer.rules;

  rules.fence = (tokens, idx) => {
    const token = tokens[idx]!;
    const lang = languageWord(token.info);
    if (lang === "mermaid") return renderDiagramFigure(token.content);
    if (lang === "math") return renderMathBlock(token.content, options.math ?? "katex");
    fences.push({ lang, code: token.content });
    return codePlaceholder(fences.length - 1);
  };

  rules.code_block = (tokens, idx) => {
    fences.push({ lang: "", code: tokens[idx]!.content });
    return codePlaceholder(fences.length - 1);
  };

  rules.table_open = () =>
    '<div class="plumeta-table" role="region" tabindex="0" aria-label="Tabla desplazable"><table>\n';
  rules.table_close = () => "</table></div>\n";

  rules.s_open = () => "<del>";
  rules.s_close = () => "</del>";

  rules.link_open = (tokens, idx, options, _env, self) => {
    const token = tokens[idx]!;
    const href = token.attrGet("href");
    if (href !== null && EXTERNAL_HREF.test(href)) {
      token.attrPush(["target", "_blank"]);
      token.attrPush(["rel", "noopener noreferrer"]);
    }
    return self.renderToken(tokens, idx, options);
  };

  return md;
}

export function renderMarkdown(markdown: string | null | undefined, options?: RenderOptions): RenderResult {
  const fences: FenceRecord[] = [];
  const html = createMarkdownParser(fences, options).render(markdown ?? "");
  return { html, fences };
}

/** Replaces every placeholder with the figure built for its fence. */
export function fillCodePlaceholders(html: string, figures: readonly string[]): string {
  return html.replace(CODE_PLACEHOLDER, (_match, index: string) => figures[Number(index)] ?? "");
}

/** Fills a render result's placeholders with plain code figures. */
export function fillPlainCode({ html, fences }: RenderResult): string {
  return fillCodePlaceholders(html, fences.map(renderPlainCode));
}

/** The complete rendering with plain, escaped code blocks. */
export function renderStaticHtml(markdown: string | null | undefined, options?: RenderOptions): string {
  return fillPlainCode(renderMarkdown(markdown, options));
}
