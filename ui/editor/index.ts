export { MarkdownEditor, applyFormatToView, externalChange } from "./MarkdownEditor";
export type {
  EditorConfig,
  EditorDocument,
  EditorHandle,
  EditorTheme,
  MarkdownEditorProps,
  SavedViewState,
  ViewStateReport,
} from "./MarkdownEditor";
export { EditorPane, type EditorPaneProps } from "./EditorPane";
export { FormatToolbar, type FormatToolbarProps } from "./FormatToolbar";
export { FORMAT_KINDS, formatText, type FormatKind, type TextSelection } from "./formatText";
export { cursorPosition, documentStats, formatByteSize, minimalChange } from "./textMeasures";
