// Pictures pasted or dropped into the editor, and Markdown files dropped on
// it. The editor only notices them and says where they go; what happens to
// them (stored beside the note, the note opened) is the application's, set
// with `setEditorDropTarget`.

import { EditorView } from "@codemirror/view";
import { editorDropTarget } from "./dropTarget";

export { setEditorDropTarget, type EditorDrop } from "./dropTarget";

/** The document each editor view shows. */
export const editorDocIds = new WeakMap<EditorView, string>();

const NOTE = /\.(md|markdown|txt)$/i;

function imagesOf(data: DataTransfer | null): File[] {
  if (data === null) return [];
  return Array.from(data.files).filter((file) => file.type.startsWith("image/"));
}

/** The local paths of a "text/uri-list" (lines of addresses, "#" lines being comments). */
export function pathsOfUriList(list: string): string[] {
  const paths: string[] = [];
  for (const line of list.split(/\r?\n/)) {
    const address = line.trim();
    if (address === "" || address.startsWith("#") || !/^file:\/\//i.test(address)) continue;
    let rest = address.slice("file://".length);
    const slash = rest.indexOf("/");
    if (slash < 0) continue;
    const host = rest.slice(0, slash);
    if (host !== "" && host.toLowerCase() !== "localhost") continue;
    rest = rest.slice(slash);
    try {
      rest = decodeURIComponent(rest);
    } catch {
      continue;
    }
    paths.push(/^\/[a-z]:\//i.test(rest) ? rest.slice(1) : rest);
  }
  return paths;
}

function take(event: DragEvent | ClipboardEvent, view: EditorView, data: DataTransfer | null, at: number): boolean {
  const docId = editorDocIds.get(view);
  const target = editorDropTarget();
  if (target === null || docId === undefined || data === null) return false;
  const images = imagesOf(data);
  const notes = pathsOfUriList(data.getData("text/uri-list")).filter((path) => NOTE.test(path));
  if (images.length === 0 && notes.length === 0) return false;
  event.preventDefault();
  target({ docId, images, notes, at, view });
  return true;
}

export const editorDrops = EditorView.domEventHandlers({
  paste(event, view) {
    return take(event, view, event.clipboardData, view.state.selection.main.head);
  },
  drop(event, view) {
    const at = view.posAtCoords({ x: event.clientX, y: event.clientY }) ?? view.state.selection.main.head;
    return take(event, view, event.dataTransfer, at);
  },
});
