// Default file names proposed by the export dialogs, derived from the
// document's display name.

const MARKDOWN_ENDING = /\.(md|markdown|mdown|txt)$/i;

/** Lower-case ASCII letters and digits joined by single hyphens. */
export function slugify(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

export function htmlExportName(title: string): string {
  const stem = slugify(title.trim().replace(MARKDOWN_ENDING, ""));
  return `${stem || "documento"}.html`;
}

export function officeExportName(title: string, format: string): string {
  return htmlExportName(title).replace(/\.html$/, `.${format}`);
}

export function markdownExportName(title: string): string {
  const pieces = title
    .trim()
    .split(/[/\\]/)
    .filter((piece) => piece !== "");
  let name = pieces[pieces.length - 1];
  if (name === undefined || name === "." || name === "..") name = "documento";
  return MARKDOWN_ENDING.test(name) ? name : `${name}.md`;
}
