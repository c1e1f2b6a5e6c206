// Links in the preview, followed when clicked: a place in the same note
// scrolls there, another note opens in the program, another local file goes
// to the system's opener. Web and mail links are left to the page's default
// (the host hands them to the system). Nothing of this is written into the
// rendered HTML: the address is read from the clicked link.

import { scrollToAnchor } from "../extensions/headingAnchors";
import { classifyLink } from "./addresses";
import { takePendingAnchor } from "./pendingAnchor";

/** What following a link may ask of the program. */
export interface LinkActions {
  /** Opens the note at `path` (a new tab, or its open one), then goes to `fragment` in it. */
  openNote(path: string, fragment: string | null): void;
  /** Opens a file that is no note with the system's handler. */
  openFile(path: string): void;
  status(text: string): void;
}

export const UNRESOLVED_LINK_TEXT = "Guarda el documento o abre una carpeta para seguir este enlace";

export interface LinkPlace {
  docPath: string | null;
  root: string | null;
}

/**
 * Follows a click on a link inside `root`. Returns whether the click was
 * taken (the caller then cancels the page's own navigation).
 */
export function followLink(
  root: Element,
  target: EventTarget | null,
  { docPath, root: workspaceRoot }: LinkPlace,
  actions: LinkActions | undefined,
): boolean {
  if (!(target instanceof Element)) return false;
  const link = target.closest("a[href]");
  if (link === null || !root.contains(link)) return false;
  const href = link.getAttribute("href")!;
  const kind = classifyLink(href, docPath, workspaceRoot);
  switch (kind.kind) {
    case "heading":
      scrollToAnchor(root, kind.id);
      return true;
    case "note":
      actions?.openNote(kind.path, kind.fragment);
      return true;
    case "file":
      actions?.openFile(kind.path);
      return true;
    case "unresolved":
      actions?.status(UNRESOLVED_LINK_TEXT);
      return true;
    default:
      return false;
  }
}

/** Called after a preview showed new blocks: scrolls to the place waiting for its note. */
export function reachPendingAnchor(root: Element, docPath: string | null): void {
  takePendingAnchor(docPath, (id) => scrollToAnchor(root, id));
}
