// Values the shell derives for its views, each recomputed only when what it
// depends on changes.

import { useCallback, useDeferredValue, useMemo, useRef } from "react";
import type { Document } from "../documents/store";
import { displayName } from "../documents/paths";
import type { EditorConfig } from "../editor/editorSetup";
import { documentStats, type DocumentStats } from "../editor/textMeasures";
import { tabSectionsFor, type TabSection } from "../editing/tabSections";
import type { EditorGroup } from "../groups/groups";
import type { Settings } from "../settings/settings";
import { effectiveEditorFontSize } from "../settings/settings";
import { useKeyAfterPaint } from "../workspace/afterNextPaint";
import { breadcrumbsFor, type Breadcrumbs } from "./breadcrumbs";

const NO_STATS: DocumentStats = Object.freeze({ words: 0, lines: 1 });

export interface FocusedDocInfo {
  readonly breadcrumbs: Breadcrumbs | null;
  readonly fileName: string | null;
  readonly dirty: boolean;
  readonly line: number | undefined;
  readonly column: number | undefined;
}

export function useFocusedDocInfo(doc: Document | null, root: string | null): FocusedDocInfo {
  const path = doc?.path ?? null;
  const breadcrumbs = useMemo(() => (path === null ? null : breadcrumbsFor(path, root)), [path, root]);
  const line = doc?.viewState.line;
  const column = doc?.viewState.column;
  return {
    breadcrumbs,
    fileName: path === null ? null : displayName(path),
    dirty: doc?.dirty ?? false,
    line: typeof line === "number" ? line : undefined,
    column: typeof column === "number" ? column : undefined,
  };
}

/**
 * The words and lines of the shown document. Called by the status bar alone,
 * so that the deferred count after a keystroke renders the status bar again,
 * not the whole shell.
 */
export function useDocumentCounts(docId: string | null, contents: string): DocumentStats {
  // Counting a large text stays off the keystroke's own frame, and a document
  // just shown is counted once its text is on screen (the numbers of the one
  // before stay until then). Until then its text is not handed to the
  // deferred value either: that would render once more before the
  // document's first frame, and delay it.
  const countNow = useKeyAfterPaint(docId) === docId;
  const toCount = useRef(contents);
  if (countNow) toCount.current = contents;
  const counted = useDeferredValue(toCount.current);
  const lastStats = useRef(NO_STATS);
  const stats = useMemo(() => (countNow ? documentStats(counted) : lastStats.current), [countNow, counted]);
  lastStats.current = stats;
  return stats;
}

export function useEditorConfig(settings: Settings): EditorConfig {
  const { editorFontSize, zoom, tabWidth, lineNumbers, wordWrap, spellcheck } = settings;
  return useMemo(
    () => ({
      fontSize: effectiveEditorFontSize(editorFontSize, zoom),
      tabWidth,
      lineNumbers,
      wordWrap,
      spellcheck: spellcheck !== "off",
    }),
    [editorFontSize, zoom, tabWidth, lineNumbers, wordWrap, spellcheck],
  );
}

/** The tab sections; the same list while no tab's name or dirty mark changed. */
export function useTabSections(groups: readonly EditorGroup[], docs: readonly Document[]): readonly TabSection[] {
  const sections = tabSectionsFor(groups, docs);
  const key = JSON.stringify(sections);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => sections, [key]);
}

/** A callback whose identity never changes and that always calls the latest function. */
export function useLatest<A extends unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  const ref = useRef(fn);
  ref.current = fn;
  return useCallback((...args: A) => ref.current(...args), []);
}
