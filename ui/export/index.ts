export { buildExportStyles, EXPORT_PALETTES, type PageSize } from "./styles";
export type { StandaloneOptions } from "./documents";
export { htmlExportName, markdownExportName, officeExportName, slugify } from "./names";
export {
  downloadMarkdown,
  EXPORT_FILTERS,
  exportHtml,
  exportMessages,
  exportOffice,
  exportOfficeDocument,
  handlePrintFromSettings,
  openOrReveal,
  printDocument,
  saveWithDialog,
  settingsPrintMessages,
  writeTempFile,
  type ExportSource,
  type OfficeExportFormat,
} from "./flows";
export { ExportMenu, type ExportMenuHandle, type ExportMenuProps } from "./ExportMenu";
export { useExport, type ExportActions, type ExportInputs } from "./useExport";
