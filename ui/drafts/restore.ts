// Bringing back the documents of a session that ended without discarding its
// drafts (a crash, a killed process, a power cut, the web view's process
// dying): their text, dirty state, tabs, groups and view modes.
//
// A draft of a file that changed on disk since the draft was taken never
// goes over the file: the file opens as it is on disk and the draft comes
// back beside it as an untitled document. A draft of a file that is gone
// comes back as an untitled document.

import { isUntitled, untitledPath } from "../documents/paths";
import type { DocumentStore } from "../documents/store";
import type { EditorGroupsStore } from "../groups/editorGroups";
import type { GroupId } from "../groups/groups";
import type { DraftsHost } from "./host";
import { LAYOUT_ID, readDocDraft, readLayout, type DocDraft, type LayoutGroup, type TabRef } from "./records";

export interface RestoreResult {
  /** Documents with unsaved changes brought back. */
  restored: number;
  /** Drafts whose file changed or went away, brought back as untitled documents. */
  copies: number;
  /** Damaged drafts the host skipped. */
  skipped: number;
  /** Restored document -> the draft it came from (the writer keeps using it). */
  draftIds: Map<string, string>;
  /** Restored document -> the version of its file as restored. */
  versions: Map<string, string | null>;
  /** Stored drafts that no document took over, to remove. */
  unused: string[];
  /** The status text to show, or null when nothing was restored. */
  status: string | null;
}

export interface RestoreOptions {
  host: DraftsHost;
  documents: DocumentStore;
  groups: EditorGroupsStore;
}

export function restoreStatus(restored: number, copies: number, skipped: number): string | null {
  if (restored === 0 && skipped === 0) return null;
  const parts: string[] = [];
  if (restored === 1) parts.push("Se recuperó 1 documento sin guardar de la sesión anterior");
  else if (restored > 1) parts.push(`Se recuperaron ${restored} documentos sin guardar de la sesión anterior`);
  if (copies === 1) parts.push("1 cambió en el disco y se abrió como copia sin título");
  else if (copies > 1) parts.push(`${copies} cambiaron en el disco y se abrieron como copias sin título`);
  if (skipped === 1) parts.push("1 borrador dañado no se pudo recuperar");
  else if (skipped > 1) parts.push(`${skipped} borradores dañados no se pudieron recuperar`);
  return parts.join("; ");
}

export async function restoreSession(options: RestoreOptions): Promise<RestoreResult> {
  const { host, documents, groups } = options;
  const listing = await host.listDrafts();
  const result: RestoreResult = {
    restored: 0,
    copies: 0,
    skipped: listing.skipped,
    draftIds: new Map(),
    versions: new Map(),
    unused: [],
    status: null,
  };

  const docDrafts = new Map<string, DocDraft>();
  let layoutGroups: LayoutGroup[] | null = null;
  let focused: GroupId = "1";
  for (const stored of listing.drafts) {
    const doc = readDocDraft(stored.draft);
    if (doc !== null) {
      docDrafts.set(stored.id, doc);
      continue;
    }
    const layout = readLayout(stored.draft);
    if (layout !== null && layoutGroups === null && stored.id === LAYOUT_ID) {
      layoutGroups = layout.groups;
      focused = layout.focused;
    } else if (stored.id !== LAYOUT_ID) {
      result.unused.push(stored.id);
    }
  }
  if (docDrafts.size === 0) {
    // Nothing unsaved: a leftover layout alone brings nothing back.
    result.status = restoreStatus(0, 0, result.skipped);
    return result;
  }

  // Every draft has a place: the layout's, else the end of the first group.
  const placed = new Set<string>();
  const startMode = groups.getState().groups[0]!.mode;
  const plan: LayoutGroup[] = (layoutGroups ?? [{ id: "1", mode: startMode, tabs: [], active: -1 }]).map((g) => {
    const tabs: TabRef[] = [];
    let active = -1;
    g.tabs.forEach((tab, index) => {
      // A draft in both groups stays one document; a draft that is gone has no tab.
      if ("draft" in tab && !docDrafts.has(tab.draft)) return;
      if ("draft" in tab) placed.add(tab.draft);
      if (index === g.active) active = tabs.length;
      tabs.push(tab);
    });
    return { ...g, tabs, active };
  });
  for (const id of docDrafts.keys()) {
    if (!placed.has(id)) plan[0]!.tabs.push({ draft: id });
  }

  // The documents that were there before (the empty one the shell opens).
  const before = documents.snapshot().docs;

  // Open each tab's document in its group.
  const opened = new Map<string, string>(); // key of a tab -> docId, so a tab in both groups is one document
  const groupOrder = plan.map((g) => g.id);
  for (let gi = 0; gi < plan.length; gi += 1) {
    const g = plan[gi]!;
    if (gi > 0) {
      // The second group: made by splitting, focused, so that opening lands in it.
      if (groups.getState().groups.length < 2) groups.dispatch({ type: "SPLIT" });
      const second = groups.getState().groups[1]!;
      groups.dispatch({ type: "FOCUS_GROUP", groupId: second.id });
    }
    const target = groups.getState().groups[gi]!;
    const shown: string[] = [];
    for (const tab of g.tabs) {
      const docIds = await openTab(tab, docDrafts, opened, options, result);
      for (const docId of docIds) {
        documents.activateDocument(docId);
        groups.dispatch({ type: "OPEN_DOC", docId, groupId: target.id });
        shown.push(docId);
      }
    }
    groups.dispatch({ type: "SET_MODE", mode: g.mode, groupId: target.id });
    const active = g.active >= 0 ? g.tabs[g.active] : undefined;
    const activeDoc = active !== undefined ? opened.get(tabKey(active)) : shown[shown.length - 1];
    if (activeDoc !== undefined) groups.dispatch({ type: "ACTIVATE_DOC", docId: activeDoc, groupId: target.id });
  }
  const focusIndex = Math.max(0, groupOrder.indexOf(focused));
  const focusGroup = groups.getState().groups[focusIndex];
  if (focusGroup !== undefined) {
    groups.dispatch({ type: "FOCUS_GROUP", groupId: focusGroup.id });
    if (focusGroup.activeDocId !== null) documents.activateDocument(focusGroup.activeDocId);
  }

  // The empty untitled document the shell opened while this ran goes away.
  if (result.restored > 0) {
    for (const doc of before) {
      const now = documents.snapshot().docs.find((d) => d.id === doc.id);
      if (now !== undefined && isUntitled(now.path) && !now.dirty && now.contents === "") {
        documents.closeDocument(now.id);
      }
    }
  }

  for (const id of docDrafts.keys()) {
    if (![...result.draftIds.values()].includes(id)) result.unused.push(id);
  }
  result.status = restoreStatus(result.restored, result.copies, result.skipped);
  return result;
}

function tabKey(tab: TabRef): string {
  if ("draft" in tab) return `draft:${tab.draft}`;
  if ("path" in tab) return `path:${tab.path}`;
  return "untitled";
}

// Opens the document(s) of one tab; answers their ids in tab order.
async function openTab(
  tab: TabRef,
  docDrafts: Map<string, DocDraft>,
  opened: Map<string, string>,
  options: RestoreOptions,
  result: RestoreResult,
): Promise<string[]> {
  const { host, documents } = options;
  const key = tabKey(tab);
  const already = key === "untitled" ? undefined : opened.get(key);
  if (already !== undefined && documents.snapshot().docs.some((d) => d.id === already)) return [already];

  if ("untitled" in tab) {
    return [documents.openDocument(untitledPath(), "")];
  }

  if ("path" in tab) {
    try {
      const file = await host.readFile(tab.path, tab.encoding);
      const docId = documents.openDocument(file.path, file.contents, tab.encoding);
      documents.setViewState(docId, tab.viewState);
      opened.set(key, docId);
      result.versions.set(docId, await host.fileVersion(file.path).catch(() => null));
      return [docId];
    } catch {
      return []; // a saved file that cannot be read any more has nothing to restore
    }
  }

  const draft = docDrafts.get(tab.draft)!;
  const asUntitled = (): string => {
    const docId = documents.openDocument(untitledPath(), "");
    documents.updateContents(docId, draft.contents);
    documents.setViewState(docId, draft.viewState);
    return docId;
  };

  if (draft.path === null) {
    const docId = asUntitled();
    opened.set(key, docId);
    result.draftIds.set(docId, tab.draft);
    result.versions.set(docId, null);
    result.restored += 1;
    return [docId];
  }

  let check: "unchanged" | "changed" | "deleted";
  try {
    check = await host.checkFile(draft.path, draft.version ?? "");
  } catch {
    check = "changed";
  }
  // Two drafts of one file (left by a crash between writes): the second
  // comes back beside the first rather than over its text.
  const holder = documents.snapshot().docs.find((d) => d.path === draft.path);
  const taken = holder !== undefined && holder.dirty && holder.contents !== draft.contents;
  if (check === "unchanged" && !taken) {
    const docId = documents.openDocument(draft.path, draft.contents, draft.encoding);
    documents.updateContents(docId, draft.contents);
    documents.setViewState(docId, draft.viewState);
    opened.set(key, docId);
    result.draftIds.set(docId, tab.draft);
    result.versions.set(docId, draft.version);
    result.restored += 1;
    return [docId];
  }

  // The file moved on without this draft: the file as it is, the draft beside it.
  const ids: string[] = [];
  if (check === "changed") {
    try {
      const file = await host.readFile(draft.path, draft.encoding);
      const fileId = documents.openDocument(file.path, file.contents, draft.encoding);
      result.versions.set(fileId, await host.fileVersion(file.path).catch(() => null));
      ids.push(fileId);
    } catch {
      // unreadable now: the draft alone comes back
    }
  }
  const copyId = asUntitled();
  opened.set(key, copyId);
  result.draftIds.set(copyId, tab.draft);
  result.versions.set(copyId, null);
  result.restored += 1;
  result.copies += 1;
  ids.push(copyId);
  return ids;
}
