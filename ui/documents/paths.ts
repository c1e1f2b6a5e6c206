// How documents are named: untitled paths and the path helpers every view uses.

export const UNTITLED_PREFIX = "untitled://";
export const UNTITLED_DISPLAY_NAME = "Sin título.md";
export const NO_ROOT_LABEL = "Sin carpeta raíz";

let untitledCounter = 0;

/**
 * A fresh path for a document without a file: "untitled://{t}-{k}", with the
 * time in milliseconds and a page-wide counter, so that two documents made in
 * the same millisecond still differ.
 */
export function untitledPath(now: number = Date.now()): string {
  untitledCounter += 1;
  return `${UNTITLED_PREFIX}${now}-${untitledCounter}`;
}

/** The last non-empty piece between "/" and "\"; the path itself when none. */
export function baseName(path: string): string {
  const pieces = path.split(/[/\\]/).filter((piece) => piece !== "");
  return pieces.length > 0 ? (pieces[pieces.length - 1] as string) : path;
}

export function isUntitled(path: string): boolean {
  return path.startsWith(UNTITLED_PREFIX);
}

export function displayName(path: string): string {
  return isUntitled(path) ? UNTITLED_DISPLAY_NAME : baseName(path);
}

export function rootLabel(root: string | null | undefined): string {
  return root ? baseName(root) : NO_ROOT_LABEL;
}

/**
 * The folder a file lives in, with its final separator ("/w/docs/" for
 * "/w/docs/a.md"); null for an untitled path or a bare name.
 */
export function folderOf(path: string): string | null {
  if (isUntitled(path)) return null;
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut < 0 ? null : path.slice(0, cut + 1);
}

/** A folder with a final separator, in the separator the folder already uses. */
export function asFolder(folder: string): string {
  if (folder.endsWith("/") || folder.endsWith("\\")) return folder;
  return folder + (folder.includes("\\") && !folder.includes("/") ? "\\" : "/");
}

/**
 * The path with ".md" added when its file name has no extension ("notas" →
 * "notas.md"; "notas.txt", "v1.2.md" and ".bashrc.md" stay). A leading dot
 * alone does not make an extension.
 */
export function withMarkdownExtension(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  const name = path.slice(cut + 1);
  if (name === "") return path;
  return name.slice(1).includes(".") ? path : `${path}.md`;
}
