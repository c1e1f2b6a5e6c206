// What the tab strip shows: one section per group, in the groups' order.

import type { Document } from "../documents/store";
import { displayName } from "../documents/paths";
import type { EditorGroup } from "../groups/groups";

export interface TabInfo {
  readonly id: string;
  readonly name: string;
  readonly dirty: boolean;
}

export interface TabSection {
  readonly groupId: string;
  readonly activeDocId: string | null;
  readonly docs: readonly TabInfo[];
}

/** Identifiers the store no longer holds are skipped. */
export function tabSectionsFor(groups: readonly EditorGroup[], docs: readonly Document[]): TabSection[] {
  const byId = new Map(docs.map((doc) => [doc.id, doc]));
  return groups.map((group) => ({
    groupId: group.id,
    activeDocId: group.activeDocId,
    docs: group.docIds.flatMap((id) => {
      const doc = byId.get(id);
      return doc === undefined ? [] : [{ id, name: displayName(doc.path), dirty: doc.dirty }];
    }),
  }));
}
