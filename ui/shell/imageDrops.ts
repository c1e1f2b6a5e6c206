// Pictures pasted or dropped into a note are copied into the folder "img"
// beside it (never over an existing file) and a relative Markdown image goes
// in at the cursor; a Markdown file dropped on the editor opens. An untitled
// note is saved first, as pictures need a folder to live in.

import { useEffect } from "react";
import { documentStore } from "../documents";
import { folderOf, isUntitled } from "../documents/paths";
import { setEditorDropTarget, type EditorDrop } from "../editor/dropTarget";
import { invoke } from "../host";

export const SAVE_FIRST_TEXT = "Guarda el documento antes de añadirle imágenes";

const EXTENSIONS: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/webp": "webp",
  "image/svg+xml": "svg",
  "image/avif": "avif",
  "image/bmp": "bmp",
};

const two = (n: number) => String(n).padStart(2, "0");

/** The name a picture is stored under: its own, or "pegada-{date}-{time}" for one from the clipboard. */
export function pictureName(file: { name: string; type: string }, now = new Date()): string {
  const generic = file.name === "" || /^image\.\w+$/i.test(file.name);
  if (!generic) return file.name;
  const stamp = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  return `pegada-${stamp}.${EXTENSIONS[file.type] ?? "png"}`;
}

/** A stored picture's address as a Markdown image destination: what would end or break it escaped. */
export function markdownAddress(address: string): string {
  return address.replace(/[ %()<>#?\\[\]]/g, (c) => "%" + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0"));
}

/** The Markdown of a stored picture: its name without extension as alternative text. */
export function pictureMarkdown(address: string): string {
  const name = address.slice(address.lastIndexOf("/") + 1).replace(/\.[^.]*$/, "");
  const alt = name.replace(/[[\]\\]/g, "");
  return `![${alt}](${markdownAddress(address)})`;
}

async function base64Of(file: Blob): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export interface DropWorkflow {
  openPath(path: string): Promise<void>;
  handleSave(): Promise<void>;
  setStatus(text: string): void;
}

export async function takeDrop(drop: EditorDrop, workflow: DropWorkflow): Promise<void> {
  // The pictures go in first: a note opened in the same group takes the
  // editor's place, and what is then given to the old view is lost.
  await storePictures(drop, workflow);
  for (const note of drop.notes) await workflow.openPath(note);
}

async function storePictures(drop: EditorDrop, workflow: DropWorkflow): Promise<void> {
  if (drop.images.length === 0) return;
  const pathOf = () => documentStore.snapshot().docs.find((doc) => doc.id === drop.docId)?.path ?? null;
  let path = pathOf();
  if (path !== null && isUntitled(path)) {
    workflow.setStatus(SAVE_FIRST_TEXT);
    await workflow.handleSave();
    path = pathOf();
    if (path === null || isUntitled(path)) {
      workflow.setStatus(SAVE_FIRST_TEXT);
      return;
    }
  }
  const folder = path === null ? null : folderOf(path);
  if (folder === null) return;
  const inserted: string[] = [];
  for (const file of drop.images) {
    try {
      const address = await invoke<string>("save_image", {
        folder,
        name: pictureName(file),
        data: await base64Of(file),
      });
      inserted.push(pictureMarkdown(address));
    } catch (reason) {
      workflow.setStatus(`Error al guardar la imagen: ${String(reason)}`);
      return finish();
    }
  }
  finish();
  workflow.setStatus(
    inserted.length === 1 ? `Imagen guardada en ${folder}img/` : `${inserted.length} imágenes guardadas en ${folder}img/`,
  );

  function finish() {
    if (inserted.length === 0) return;
    // Storing a large picture takes a while; if the user has meanwhile left
    // the note, its editor is gone and the Markdown goes into the note's text.
    if (drop.view.dom.isConnected) insertIntoView(drop.view, drop.at, inserted.join("\n"));
    else insertIntoNote(drop.docId, drop.at, inserted);
  }
}

function insertIntoView(view: EditorDrop["view"], at: number, text: string): void {
  const from = Math.min(at, view.state.doc.length);
  view.dispatch({
    changes: { from, insert: text },
    selection: { anchor: from + text.length },
    userEvent: "input.paste",
  });
  view.focus();
}

function insertIntoNote(docId: string, at: number, pictures: string[]): void {
  const doc = documentStore.snapshot().docs.find((open) => open.id === docId);
  if (doc === undefined) return; // closed meanwhile: the pictures stay in img/
  const text = doc.contents;
  let from = Math.min(at, text.length);
  if (from > 0 && text[from - 1] === "\r" && text[from] === "\n") from += 1;
  documentStore.updateContents(docId, text.slice(0, from) + pictures.join(doc.lineBreak ?? "\n") + text.slice(from));
}

export function useEditorDrops(workflow: DropWorkflow): void {
  const { openPath, handleSave, setStatus } = workflow;
  useEffect(() => {
    setEditorDropTarget((drop) => void takeDrop(drop, { openPath, handleSave, setStatus }));
    return () => setEditorDropTarget(null);
  }, [openPath, handleSave, setStatus]);
}
