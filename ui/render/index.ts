export {
  createMarkdownParser,
  escapeHtml,
  fillCodePlaceholders,
  fillPlainCode,
  renderDiagramFigure,
  renderMarkdown,
  renderPlainCode,
  renderStaticHtml,
  wrapCodeFigure,
  type FenceRecord,
  type RenderOptions,
  type RenderResult,
} from "./markdown";
export type { FrontMatterDisplay } from "./extensions";
export {
  adoptHighlightedPre,
  getHighlighter,
  highlightFence,
  highlightRenderResult,
  renderHighlightedHtml,
  type ResolvedTheme,
} from "./highlight";
export { loadDiagramLibrary, renderDiagram, renderDiagrams } from "./diagrams";
export { completePreviews, MarkdownPreview, type MarkdownPreviewProps } from "./MarkdownPreview";
export { DocumentErrorBoundary, type DocumentErrorBoundaryProps } from "./DocumentErrorBoundary";
