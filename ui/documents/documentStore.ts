// The page's one document store, with its operations as plain functions.

import { useSyncExternalStore } from "react";
import { createDocumentStore, type DocumentsState, type ViewState } from "./store";

export const documentStore = createDocumentStore();

export const openDocument = (path: string, contents: string, encoding?: "windows-1252"): string =>
  documentStore.openDocument(path, contents, encoding);
export const closeDocument = (id: string): void => documentStore.closeDocument(id);
export const activateDocument = (id: string): void => documentStore.activateDocument(id);
export const updateContents = (id: string, contents: string): void => documentStore.updateContents(id, contents);
export const markClean = (id: string): void => documentStore.markClean(id);
export const setViewState = (id: string, fields: ViewState): void => documentStore.setViewState(id, fields);
export const subscribe = (listener: () => void): (() => void) => documentStore.subscribe(listener);
export const snapshot = (): DocumentsState => documentStore.snapshot();

/** The store's current snapshot; the component re-renders on every change. */
export function useDocuments(): DocumentsState {
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}
