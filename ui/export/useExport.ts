// What the application shell needs from the export flows: the export menu's
// inputs and handle, and the two operations the preferences dialog and the
// "export" action call.
import { useCallback, useRef, useState } from "react";
import { displayName } from "../documents/paths";
import type { FrontMatterDisplay, ResolvedTheme } from "../render";
import type { ExportMenuHandle, ExportMenuProps } from "./ExportMenu";
import { handlePrintFromSettings, type ClaimPath, type ImagePlace } from "./flows";

export interface ExportInputs {
  /** The focused group's document, or null when it shows none. */
  doc: { path: string; contents: string } | null;
  theme: ResolvedTheme;
  pageSize: string;
  /** The folder the save dialogs start in; none for the home folder. */
  folder: string | null;
  claimPath?: ClaimPath;
  frontMatter?: FrontMatterDisplay;
  /** Where the document's local images are read from. */
  images?: ImagePlace;
  setStatus: (text: string) => void;
}

export interface ExportActions {
  /** Spread onto <ExportMenu>. */
  menuProps: ExportMenuProps;
  /** A stable handle that reaches the mounted menu when an action runs. */
  exportMenu: ExportMenuHandle;
  /** The preferences dialog's "Abrir impresión" button. */
  printFromSettings: () => void;
}

export function useExport({
  doc,
  theme,
  pageSize,
  folder,
  claimPath,
  frontMatter,
  images,
  setStatus,
}: ExportInputs): ExportActions {
  const exportRef = useRef<ExportMenuHandle>(null);
  const [exportMenu] = useState<ExportMenuHandle>(() => ({
    exportHtml: async () => exportRef.current?.exportHtml(),
  }));
  const markdown = doc?.contents ?? null;
  const docTitle = doc ? displayName(doc.path) : "";
  const printFromSettings = useCallback(() => {
    void handlePrintFromSettings({ markdown, docTitle, theme, pageSize, claimPath, frontMatter, images }, setStatus);
  }, [markdown, docTitle, theme, pageSize, claimPath, frontMatter, images, setStatus]);
  return {
    menuProps: {
      markdown,
      docTitle,
      theme,
      pageSize,
      folder,
      claimPath,
      frontMatter,
      images,
      onStatus: setStatus,
      ref: exportRef,
    },
    exportMenu,
    printFromSettings,
  };
}
