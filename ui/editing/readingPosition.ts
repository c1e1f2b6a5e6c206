// Where the reader is in each group's document: the source line of the cursor
// after typing or moving it, or of the top of the pane just scrolled. The
// document view publishes it; the outline highlights the heading of that line.
import { useCallback, useSyncExternalStore } from "react";

export interface ReadingPosition {
  readonly docId: string;
  /** A source line, counted from 0. */
  readonly line: number;
}

const positions = new Map<string, ReadingPosition>();
const listeners = new Set<() => void>();

export function publishReadingPosition(groupId: string, docId: string, line: number): void {
  const known = positions.get(groupId);
  if (known !== undefined && known.docId === docId && known.line === line) return;
  positions.set(groupId, { docId, line });
  for (const listener of [...listeners]) listener();
}

export function readingPosition(groupId: string): ReadingPosition | null {
  return positions.get(groupId) ?? null;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/**
 * `select` of the reading line of a group's document (null while none is
 * known); the component re-renders only when the selected value changes.
 */
export function useReadingPosition<T>(groupId: string, docId: string | null, select: (line: number | null) => T): T {
  const snapshot = useCallback(() => {
    const known = positions.get(groupId);
    return select(known !== undefined && known.docId === docId ? known.line : null);
  }, [groupId, docId, select]);
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}
