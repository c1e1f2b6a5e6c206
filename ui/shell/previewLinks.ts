// What a click on a link in the preview does to the program: another note
// opens in a tab (or its open tab comes forward), another file goes to the
// system's opener, a missing note is reported in the status bar.

import { useMemo } from "react";
import { documentStore } from "../documents";
import { invoke, openPath as openWithSystem, revealItem } from "../host";
import type { LinkActions } from "../render/links/followLinks";
import { goToWhenShown } from "../render/links/pendingAnchor";

export const missingNoteText = (path: string) => `La nota enlazada no existe: ${path}`;

export function previewLinkActions(
  openPath: (path: string) => Promise<void>,
  setStatus: (text: string) => void,
): LinkActions {
  return {
    openNote(path, fragment) {
      const open = documentStore.snapshot().docs.some((doc) => doc.path === path);
      const exists = open ? Promise.resolve(true) : invoke<string | null>("file_version", { path }).then((v) => v !== null);
      void exists
        .catch(() => true)
        .then((found) => {
          if (!found) {
            setStatus(missingNoteText(path));
            return;
          }
          goToWhenShown(path, fragment);
          return openPath(path);
        });
    },
    openFile(path) {
      void openWithSystem(path).then(
        () => setStatus(`Abierto con la aplicación del sistema: ${path}`),
        () =>
          revealItem(path).then(
            () => setStatus(`Se muestra en su carpeta: ${path}`),
            (reason: unknown) => setStatus(`No se pudo abrir ${path}: ${String(reason)}`),
          ),
      );
    },
    status: setStatus,
  };
}

export function usePreviewLinks(
  openPath: (path: string) => Promise<void>,
  setStatus: (text: string) => void,
): LinkActions {
  return useMemo(() => previewLinkActions(openPath, setStatus), [openPath, setStatus]);
}
