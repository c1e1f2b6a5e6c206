// The document views' handles, one entry per group. The editing area fills
// it; the shell reads the focused group's entry when a formatting command runs.

import type { FormatKind } from "../editor/formatText";
import type { GroupId } from "../groups/groups";

/** A heading to move to: its source line and where the preview shows it. */
export interface HeadingPlace {
  /** Counted from 0. */
  readonly line: number;
  /** The rendering's block that holds it, and its place among that block's headings. */
  readonly block: number;
  readonly inBlock: number;
}

export interface DocumentViewHandle {
  /** Formats in the view's source editor; nothing while no editor is shown. */
  applyFormat(kind: FormatKind): void;
  /** Moves the editor's cursor to a heading and brings it to the top of the editor and of the preview. */
  revealHeading(place: HeadingPlace): void;
  /** Opens the editor's search panel; a view showing only the preview shows the editor first. */
  openSearch(replace: boolean): void;
}

export interface ViewHandleRegistry {
  get(groupId: string): DocumentViewHandle | null;
  set(groupId: GroupId, handle: DocumentViewHandle | null): void;
}

export function createViewHandleRegistry(): ViewHandleRegistry {
  const handles = new Map<string, DocumentViewHandle>();
  return {
    get: (groupId) => handles.get(groupId) ?? null,
    set(groupId, handle) {
      if (handle === null) handles.delete(groupId);
      else handles.set(groupId, handle);
    },
  };
}
