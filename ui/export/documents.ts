// The two HTML documents made from a Markdown text: the self-contained export
// document (embedded stylesheet, highlighted code, drawn diagrams, print
// rules) and the bare document handed to the Office converter. Neither has
// scripts or links to any resource of the application.
import {
  renderDiagrams,
  renderHighlightedHtml,
  renderStaticHtml,
  type FrontMatterDisplay,
  type ResolvedTheme,
} from "../render";
import { extensionExportStyles } from "../render/extensions/exportStyles";
import { withHeadingIds } from "../render/extensions/headingAnchors";
import { buildExportStyles, EXPORT_PALETTES, pageSizeValue } from "./styles";

export interface StandaloneOptions {
  theme: ResolvedTheme;
  title: string;
  pageSize?: string;
  /** How the front matter shows: as a table (the default) or not at all. */
  frontMatter?: FrontMatterDisplay;
  /** Rules for the extensions' output, after the stylesheet; none when empty. */
  extraStyles?: string;
}

const PENDING_NOTE = '<span class="plumeta-diagram__pending">Generando diagrama…</span>';
const SOURCE_START = '<pre class="plumeta-diagram__source"';
// The rest of a source block's start tag up to its `hidden` attribute (and
// the white space before it), read from just after SOURCE_START.
const HIDDEN_REST = /([^>]*?)\shidden/y;

/** Drops the diagrams' pending notes and shows their source blocks. */
export function stripDiagramPending(html: string): string {
  return strippedParts(html).join("");
}

// The text of stripDiagramPending in pieces, to be joined once with what
// surrounds it: an exported body can be many megabytes, and each copy of it
// counts. Only the places where a source block starts are looked at.
function strippedParts(html: string): string[] {
  const text = html.includes(PENDING_NOTE) ? html.split(PENDING_NOTE).join("") : html;
  const parts: string[] = [];
  let from = 0;
  let at = text.indexOf(SOURCE_START);
  while (at >= 0) {
    const rest = at + SOURCE_START.length;
    HIDDEN_REST.lastIndex = rest;
    const match = HIDDEN_REST.exec(text);
    if (match === null) {
      at = text.indexOf(SOURCE_START, at + 1);
      continue;
    }
    parts.push(text.slice(from, rest), match[1]!);
    from = HIDDEN_REST.lastIndex;
    at = text.indexOf(SOURCE_START, from);
  }
  parts.push(from === 0 ? text : text.slice(from));
  return parts;
}

const TITLE_ESCAPES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#39;",
};

export function escapeTitle(title: string): string {
  return title.replace(/[&<>"']/g, (c) => TITLE_ESCAPES[c] as string);
}

/** The standalone document: every line joined by a line feed, with one at the end. */
export function standaloneDocument(body: string, options: StandaloneOptions): string {
  const { scheme } = EXPORT_PALETTES[options.theme];
  const head = [
    "<!doctype html>",
    '<html lang="es">',
    "<head>",
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<meta name="color-scheme" content="${scheme}">`,
    `<title>${escapeTitle(options.title)}</title>`,
    `<style>\n${buildExportStyles(options.theme, pageSizeValue(options.pageSize))}\n</style>`,
    ...(options.extraStyles ? [`<style>\n${options.extraStyles}\n</style>`] : []),
    "</head>",
    "<body>",
    '<article class="plumeta-readable">',
  ];
  const tail = ["</article>", "</body>", "</html>"];
  // The body line between the others, the whole copied once.
  return [head.join("\n"), "\n", ...strippedParts(body), "\n", tail.join("\n"), "\n"].join("");
}

const FIGURE_START = '<figure class="plumeta-diagram" data-plumeta-diagram>';
const FIGURE_END = "</code></pre></figure>";
const RUN_ATTRIBUTES = ["data-plumeta-diagram-token", "data-plumeta-diagram-theme", "data-plumeta-diagram-state"];

/** Takes out of a drawn SVG anything that could run: scripts, event handlers, script links. */
function inertSvg(svg: Element): void {
  for (const script of svg.querySelectorAll("script")) script.remove();
  for (const element of [svg, ...svg.querySelectorAll("*")]) {
    for (const { name, value } of [...element.attributes]) {
      const lower = name.toLowerCase();
      if (lower.startsWith("on") || (lower.endsWith("href") && /^\s*javascript:/i.test(value))) {
        element.removeAttribute(name);
      }
    }
  }
}

/**
 * The body with every diagram drawn inline as SVG in `theme`, its source
 * left out; a diagram that cannot be drawn keeps its figure as it was (its
 * source shows once the pending note is stripped). Only the drawn figures
 * are rewritten: the rest of the body is kept as text.
 */
export async function drawDiagramsForExport(body: string, theme: ResolvedTheme): Promise<string> {
  if (!body.includes(FIGURE_START)) return body;
  // An inert document: nothing in it loads or runs while the figures are drawn.
  const inert = document.implementation.createHTMLDocument("");
  const parts: string[] = [];
  const figures: { part: number; element: Element }[] = [];
  let from = 0;
  for (let at = body.indexOf(FIGURE_START); at >= 0; at = body.indexOf(FIGURE_START, from)) {
    const end = body.indexOf(FIGURE_END, at);
    if (end < 0) break;
    const stop = end + FIGURE_END.length;
    parts.push(body.slice(from, at));
    const text = body.slice(at, stop);
    const holder = inert.createElement("div");
    holder.innerHTML = text;
    const element = holder.firstElementChild;
    if (element !== null) {
      inert.body.append(element);
      figures.push({ part: parts.length, element });
    }
    parts.push(text);
    from = stop;
  }
  parts.push(body.slice(from));
  await renderDiagrams(inert.body, { theme, signal: new AbortController().signal });
  let drawnCount = 0;
  for (const { part, element } of figures) {
    if (element.getAttribute("data-plumeta-diagram-state") !== "ready") continue;
    const token = element.getAttribute("data-plumeta-diagram-token");
    for (const name of RUN_ATTRIBUTES) element.removeAttribute(name);
    element.querySelector("[data-plumeta-diagram-source]")?.remove();
    const svg = element.querySelector("[data-plumeta-diagram-panel] svg");
    if (svg !== null) inertSvg(svg);
    // The drawing's element ids carry the page's render counter: numbered
    // within the document instead, the same text exports the same file.
    drawnCount += 1;
    const ids = new RegExp(`plumeta-mermaid-${token}(?!\\d)`, "g");
    parts[part] = element.outerHTML.replace(ids, `plumeta-diagram-${drawnCount}`);
  }
  return parts.join("");
}

export async function buildStandaloneHtml(
  markdown: string | null | undefined,
  options: StandaloneOptions,
): Promise<string> {
  const rendered = await renderHighlightedHtml(markdown ?? "", {
    theme: options.theme,
    render: { frontMatter: options.frontMatter },
  });
  // Headings carry their anchors in the tags: the document has no scripts.
  const body = await drawDiagramsForExport(withHeadingIds(rendered), options.theme);
  const extraStyles = await extensionExportStyles(body, options.theme);
  return standaloneDocument(body, { ...options, extraStyles });
}

/** Formulas go to the converter as MathML, which pandoc turns into equations. */
export function buildOfficeHtml(
  markdown: string | null | undefined,
  title: string,
  frontMatter?: FrontMatterDisplay,
): string {
  return (
    [
      "<!doctype html>",
      '<html lang="es">',
      "<head>",
      '<meta charset="utf-8">',
      `<title>${escapeTitle(title)}</title>`,
      "</head>",
      "<body>",
      stripDiagramPending(renderStaticHtml(markdown ?? "", { math: "mathml", frontMatter })),
      "</body>",
      "</html>",
    ].join("\n") + "\n"
  );
}
