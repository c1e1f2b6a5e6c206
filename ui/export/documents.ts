// The two HTML documents made from a Markdown text: the self-contained export
// document (embedded stylesheet, highlighted code, print rules) and the bare
// document handed to the Office converter. Neither has scripts or links to
// any resource of the application.
import { renderHighlightedHtml, renderStaticHtml, type ResolvedTheme } from "../render";
import { buildExportStyles, EXPORT_PALETTES, pageSizeValue } from "./styles";

export interface StandaloneOptions {
  theme: ResolvedTheme;
  title: string;
  pageSize?: string;
}

const PENDING_NOTE = '<span class="plumeta-diagram__pending">Generando diagrama…</span>';
const HIDDEN_SOURCE = /(<pre class="plumeta-diagram__source"[^>]*?)\shidden/g;

/** Drops the diagrams' pending notes and shows their source blocks. */
export function stripDiagramPending(html: string): string {
  return html.split(PENDING_NOTE).join("").replace(HIDDEN_SOURCE, "$1");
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
  return (
    [
      "<!doctype html>",
      '<html lang="es">',
      "<head>",
      '<meta charset="utf-8">',
      '<meta name="viewport" content="width=device-width, initial-scale=1">',
      `<meta name="color-scheme" content="${scheme}">`,
      `<title>${escapeTitle(options.title)}</title>`,
      `<style>\n${buildExportStyles(options.theme, pageSizeValue(options.pageSize))}\n</style>`,
      "</head>",
      "<body>",
      '<article class="plumeta-readable">',
      stripDiagramPending(body),
      "</article>",
      "</body>",
      "</html>",
    ].join("\n") + "\n"
  );
}

export async function buildStandaloneHtml(
  markdown: string | null | undefined,
  options: StandaloneOptions,
): Promise<string> {
  const body = await renderHighlightedHtml(markdown ?? "", { theme: options.theme });
  return standaloneDocument(body, options);
}

export function buildOfficeHtml(markdown: string | null | undefined, title: string): string {
  return (
    [
      "<!doctype html>",
      '<html lang="es">',
      "<head>",
      '<meta charset="utf-8">',
      `<title>${escapeTitle(title)}</title>`,
      "</head>",
      "<body>",
      stripDiagramPending(renderStaticHtml(markdown ?? "")),
      "</body>",
      "</html>",
    ].join("\n") + "\n"
  );
}
