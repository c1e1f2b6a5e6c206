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
  type RenderResult,
} from "./markdown";
export {
  adoptHighlightedPre,
  getHighlighter,
  highlightFence,
  highlightRenderResult,
  renderHighlightedHtml,
  type ResolvedTheme,
} from "./highlight";
export { loadDiagramLibrary, renderDiagram, renderDiagrams } from "./diagrams";
export { MarkdownPreview, type MarkdownPreviewProps } from "./MarkdownPreview";
export { DocumentErrorBoundary, type DocumentErrorBoundaryProps } from "./DocumentErrorBoundary";
