// The export, print and Office flows. Each runs from the click to one status
// report; any failure of any step is reported as "Error al exportar: …".
import {
  convertToOffice,
  join,
  openPath,
  revealItem,
  saveFileDialog,
  tempDir,
  writeFile,
  type DialogFilter,
} from "../host";
import { baseName } from "../documents/paths";
import type { FrontMatterDisplay, ResolvedTheme } from "../render";
import { keptNote } from "../workspace/workspace";
import { embedLocalImages, missingImagesNote, type ImageReader } from "./images";
import { htmlExportName, markdownExportName, officeExportName } from "./names";

// The renderer, the highlighter and KaTeX come with the documents' builder:
// loaded on the first export, not with the window.
const documents = () => import("./documents");

export type OfficeExportFormat = "docx" | "odt";

export const exportMessages = {
  noDocument: "No hay ningún documento que exportar",
  cancelled: "Exportación cancelada",
  saved: (path: string) => `Exportado: ${path}`,
  printInBrowser: (path: string) =>
    `Impresión: el documento se abrió con el programa predeterminado (${path}). Elige Imprimir o Guardar como PDF ahí.`,
  printRevealed: (path: string) => `Documento listo para imprimir: ${path}. Ábrelo en tu navegador y elige Imprimir.`,
  failed: (failure: unknown) => `Error al exportar: ${failure instanceof Error ? failure.message : String(failure)}`,
} as const;

/** The texts of the preferences dialog's print button. */
export const settingsPrintMessages = {
  noDocument: "No hay ningún documento que exportar",
  printInBrowser: (path: string) => `Impresión: el documento se abrió con el programa predeterminado (${path}).`,
  printRevealed: (path: string) => `Documento listo para imprimir: ${path}.`,
  failed: (failure: unknown) => `Error al exportar: ${String(failure)}`,
} as const;

export const EXPORT_FILTERS = {
  markdown: { name: "Markdown", extensions: ["md", "markdown", "txt"] },
  html: { name: "HTML", extensions: ["html"] },
  docx: { name: "Word", extensions: ["docx"] },
  odt: { name: "OpenDocument", extensions: ["odt"] },
} as const satisfies Record<string, DialogFilter>;

/**
 * Before a file is written: asks when an open document with unsaved changes
 * holds the path; null when the user kept it. The claim's `commit` makes that
 * document follow the new text once it is written.
 */
export type ClaimPath = (
  path: string,
  contents: string | null,
) => Promise<{ commit(contents: string | null): Promise<{ kept: boolean }> } | null>;

const noClaim: ClaimPath = async () => ({ commit: async () => ({ kept: false }) });

/** What a written export says after its path, when an open document's unsaved text was kept aside. */
export type Written = { path: string; kept: boolean };

/** Writes `contents` to `path` once the open document there, if any, may be replaced; null when it may not. */
async function writeClaimed(path: string, contents: string, claimPath: ClaimPath): Promise<Written | null> {
  const claim = await claimPath(path, contents);
  if (claim === null) return null;
  await writeFile(path, contents);
  const { kept } = await claim.commit(contents);
  return { path, kept };
}

/**
 * Where an export's save dialog starts and what it proposes: the proposed
 * name in the given folder (with its final separator), or the name alone,
 * which the dialog shows in the home folder.
 */
export function proposedPath(name: string, folder: string | null | undefined): string {
  return folder ? folder + name : name;
}

/** Asks for a path; writes `contents` there. None when the dialog or the replace question was cancelled. */
export async function saveWithDialog(
  contents: string,
  defaultName: string,
  filters: readonly DialogFilter[],
  claimPath: ClaimPath = noClaim,
  folder: string | null = null,
): Promise<Written | null> {
  const path = await saveFileDialog({
    defaultPath: proposedPath(defaultName, folder),
    filters: filters.map((f) => ({ name: f.name, extensions: [...f.extensions] })),
  });
  if (typeof path !== "string") return null;
  return writeClaimed(path, contents, claimPath);
}

/** Writes `contents` under `name` in the system's temporary folder; null when the replace question was cancelled. */
export async function writeTempFile(contents: string, name: string, claimPath: ClaimPath = noClaim): Promise<Written | null> {
  const path = await join(await tempDir(), name);
  return writeClaimed(path, contents, claimPath);
}

/** Opens the file with its default application, or shows it in the file manager. */
export async function openOrReveal(path: string): Promise<"opened" | "revealed"> {
  try {
    await openPath(path);
    return "opened";
  } catch {
    try {
      await revealItem(path);
    } catch {
      // Nothing more to try; the message tells where the file is.
    }
    return "revealed";
  }
}

export async function exportOffice(
  markdown: string,
  title: string,
  format: OfficeExportFormat,
  claimPath: ClaimPath = noClaim,
  folder: string | null = null,
  frontMatter?: FrontMatterDisplay,
  images: ImagePlace = {},
): Promise<(Written & { missing: number }) | null> {
  const target = await saveFileDialog({
    defaultPath: proposedPath(officeExportName(title, format), folder),
    filters: [{ ...EXPORT_FILTERS[format], extensions: [...EXPORT_FILTERS[format].extensions] }],
  });
  if (typeof target !== "string") return null;
  const claim = await claimPath(target, null);
  if (claim === null) return null;
  // Pictures travel inside the HTML, so the converter needs no folder to find them in.
  const { html, missing } = await embedLocalImages(
    (await documents()).buildOfficeHtml(markdown, title, frontMatter),
    images.base ?? null,
    images.read,
  );
  const path = await convertToOffice(html, format, target);
  const { kept } = await claim.commit(null);
  return { path, kept, missing };
}

/** Where a document's local images are read from for an export. */
export interface ImagePlace {
  /** The folder relative image addresses start from; none for an untitled document outside a workspace. */
  base?: string | null;
  /** How an image's bytes are read (the host's image address unless a test says otherwise). */
  read?: ImageReader;
}

/** What every flow works on: the focused group's document as it was when chosen. */
export interface ExportSource {
  markdown: string | null;
  docTitle: string;
  theme: ResolvedTheme;
  pageSize?: string;
  /** The folder the save dialogs start in (with its final separator); none for the home folder. */
  folder?: string | null;
  /** Clears a path with the open documents before it is written. */
  claimPath?: ClaimPath;
  /** How the front matter shows; a table when not given. */
  frontMatter?: FrontMatterDisplay;
  /** Where the document's local images are read from. */
  images?: ImagePlace;
}

export type StatusSink = (text: string) => void;

async function guarded(
  source: ExportSource,
  onStatus: StatusSink,
  run: (markdown: string) => Promise<string>,
): Promise<void> {
  const { markdown } = source;
  if (markdown === null) {
    onStatus(exportMessages.noDocument);
    return;
  }
  let text: string;
  try {
    text = await run(markdown);
  } catch (failure) {
    text = exportMessages.failed(failure);
  }
  onStatus(text);
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

const savedOrCancelled = (written: Written | null, missing = 0) =>
  written === null
    ? exportMessages.cancelled
    : written.kept
      ? `${exportMessages.saved(written.path)}${missingImagesNote(missing)}; ${keptNote(baseName(written.path))}`
      : `${exportMessages.saved(written.path)}${missingImagesNote(missing)}`;

/** The standalone document, with its local images inside it, and how many of them could not be read. */
const buildFor = async (markdown: string, source: ExportSource) => {
  const html = await (await documents()).buildStandaloneHtml(markdown, {
    theme: source.theme,
    title: source.docTitle,
    pageSize: source.pageSize,
    frontMatter: source.frontMatter,
  });
  return embedLocalImages(html, source.images?.base ?? null, source.images?.read);
};

export function downloadMarkdown(source: ExportSource, onStatus: StatusSink): Promise<void> {
  return guarded(source, onStatus, async (markdown) =>
    savedOrCancelled(
      await saveWithDialog(
        markdown,
        markdownExportName(source.docTitle),
        [EXPORT_FILTERS.markdown],
        source.claimPath,
        source.folder,
      ),
    ),
  );
}

export function exportHtml(source: ExportSource, onStatus: StatusSink): Promise<void> {
  return guarded(source, onStatus, async (markdown) => {
    const { html, missing } = await buildFor(markdown, source);
    return savedOrCancelled(
      await saveWithDialog(html, htmlExportName(source.docTitle), [EXPORT_FILTERS.html], source.claimPath, source.folder),
      missing,
    );
  });
}

async function writeAndOpenPrintFile(markdown: string, source: ExportSource) {
  const { html, missing } = await buildFor(markdown, source);
  const written = await writeTempFile(html, htmlExportName(source.docTitle), source.claimPath);
  if (written === null) return null;
  return { ...written, missing, how: await openOrReveal(written.path) };
}

export function printDocument(source: ExportSource, onStatus: StatusSink): Promise<void> {
  return guarded(source, onStatus, async (markdown) => {
    const printed = await writeAndOpenPrintFile(markdown, source);
    if (printed === null) return exportMessages.cancelled;
    const { path, how } = printed;
    const text =
      (how === "opened" ? exportMessages.printInBrowser(path) : exportMessages.printRevealed(path)) +
      missingImagesNote(printed.missing).replace(/^ \((.*)\)$/, " Aviso: $1.");
    return printed.kept ? `${text} ${capitalised(keptNote(baseName(path)))}.` : text;
  });
}

export function exportOfficeDocument(
  source: ExportSource,
  format: OfficeExportFormat,
  onStatus: StatusSink,
): Promise<void> {
  return guarded(source, onStatus, async (markdown) => {
    const written = await exportOffice(
      markdown,
      source.docTitle,
      format,
      source.claimPath,
      source.folder,
      source.frontMatter,
      source.images,
    );
    return savedOrCancelled(written, written?.missing ?? 0);
  });
}

/** The preferences dialog's print button: the print flow with its own texts. */
export async function handlePrintFromSettings(source: ExportSource, onStatus: StatusSink): Promise<void> {
  if (source.markdown === null) {
    onStatus(settingsPrintMessages.noDocument);
    return;
  }
  let text: string;
  try {
    const printed = await writeAndOpenPrintFile(source.markdown, source);
    if (printed === null) text = exportMessages.cancelled;
    else if (printed.how === "opened") text = settingsPrintMessages.printInBrowser(printed.path);
    else text = settingsPrintMessages.printRevealed(printed.path);
  } catch (failure) {
    text = settingsPrintMessages.failed(failure);
  }
  onStatus(text);
}
