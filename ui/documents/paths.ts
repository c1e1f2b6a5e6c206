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
