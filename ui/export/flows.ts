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
import type { ResolvedTheme } from "../render";
import { buildOfficeHtml, buildStandaloneHtml } from "./documents";
import { htmlExportName, markdownExportName, officeExportName } from "./names";

export type OfficeExportFormat = "docx" | "odt";

export const exportMessages = {
  noDocument: "No hay ningún documento que exportar",
  cancelled: "Exportación cancelada",
  saved: (path: string) => `Exportado: ${path}`,
  printInBrowser: (path: string) =>
    `Impresión: el documento se abrió en tu navegador (${path}). Elige Imprimir o Guardar como PDF ahí.`,
  printRevealed: (path: string) => `Documento listo para imprimir: ${path}. Ábrelo en tu navegador y elige Imprimir.`,
  failed: (failure: unknown) => `Error al exportar: ${failure instanceof Error ? failure.message : String(failure)}`,
} as const;

/** The texts of the preferences dialog's print button. */
export const settingsPrintMessages = {
  noDocument: "No hay ningún documento que exportar",
  printInBrowser: (path: string) => `Impresión: el documento se abrió en tu navegador (${path}).`,
  printRevealed: (path: string) => `Documento listo para imprimir: ${path}.`,
  failed: (failure: unknown) => `Error al exportar: ${String(failure)}`,
} as const;

export const EXPORT_FILTERS = {
  markdown: { name: "Markdown", extensions: ["md", "markdown", "txt"] },
  html: { name: "HTML", extensions: ["html"] },
  docx: { name: "Word", extensions: ["docx"] },
  odt: { name: "OpenDocument", extensions: ["odt"] },
} as const satisfies Record<string, DialogFilter>;

/** Asks for a path; writes `contents` there. None when the dialog was cancelled. */
export async function saveWithDialog(
  contents: string,
  defaultName: string,
  filters: readonly DialogFilter[],
): Promise<string | null> {
  const path = await saveFileDialog({
    defaultPath: defaultName,
    filters: filters.map((f) => ({ name: f.name, extensions: [...f.extensions] })),
  });
  if (typeof path !== "string") return null;
  await writeFile(path, contents);
  return path;
}

/** Writes `contents` under `name` in the system's temporary folder. */
export async function writeTempFile(contents: string, name: string): Promise<string> {
  const path = await join(await tempDir(), name);
  await writeFile(path, contents);
  return path;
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
): Promise<string | null> {
  const target = await saveFileDialog({
    defaultPath: officeExportName(title, format),
    filters: [{ ...EXPORT_FILTERS[format], extensions: [...EXPORT_FILTERS[format].extensions] }],
  });
  if (typeof target !== "string") return null;
  return convertToOffice(buildOfficeHtml(markdown, title), format, target);
}

/** What every flow works on: the focused group's document as it was when chosen. */
export interface ExportSource {
  markdown: string | null;
  docTitle: string;
  theme: ResolvedTheme;
  pageSize?: string;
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

const savedOrCancelled = (path: string | null) =>
  path === null ? exportMessages.cancelled : exportMessages.saved(path);

const buildFor = (markdown: string, source: ExportSource) =>
  buildStandaloneHtml(markdown, { theme: source.theme, title: source.docTitle, pageSize: source.pageSize });

export function downloadMarkdown(source: ExportSource, onStatus: StatusSink): Promise<void> {
  return guarded(source, onStatus, async (markdown) =>
    savedOrCancelled(
      await saveWithDialog(markdown, markdownExportName(source.docTitle), [EXPORT_FILTERS.markdown]),
    ),
  );
}

export function exportHtml(source: ExportSource, onStatus: StatusSink): Promise<void> {
  return guarded(source, onStatus, async (markdown) => {
    const html = await buildFor(markdown, source);
    return savedOrCancelled(await saveWithDialog(html, htmlExportName(source.docTitle), [EXPORT_FILTERS.html]));
  });
}

async function writeAndOpenPrintFile(markdown: string, source: ExportSource) {
  const html = await buildFor(markdown, source);
  const path = await writeTempFile(html, htmlExportName(source.docTitle));
  return { path, how: await openOrReveal(path) };
}

export function printDocument(source: ExportSource, onStatus: StatusSink): Promise<void> {
  return guarded(source, onStatus, async (markdown) => {
    const { path, how } = await writeAndOpenPrintFile(markdown, source);
    return how === "opened" ? exportMessages.printInBrowser(path) : exportMessages.printRevealed(path);
  });
}

export function exportOfficeDocument(
  source: ExportSource,
  format: OfficeExportFormat,
  onStatus: StatusSink,
): Promise<void> {
  return guarded(source, onStatus, async (markdown) =>
    savedOrCancelled(await exportOffice(markdown, source.docTitle, format)),
  );
}

/** The preferences dialog's print button: the print flow with its own texts. */
export async function handlePrintFromSettings(source: ExportSource, onStatus: StatusSink): Promise<void> {
  if (source.markdown === null) {
    onStatus(settingsPrintMessages.noDocument);
    return;
  }
  let text: string;
  try {
    const { path, how } = await writeAndOpenPrintFile(source.markdown, source);
    text = how === "opened" ? settingsPrintMessages.printInBrowser(path) : settingsPrintMessages.printRevealed(path);
  } catch (failure) {
    text = settingsPrintMessages.failed(failure);
  }
  onStatus(text);
}
