// One group's view of its document: the tool row, then the source editor,
// the preview, or both side by side with a divider whose position is kept
// per document. Loaded on demand with the editor, so the first paint of the
// window does not wait for it.

import { useCallback, useEffect, useImperativeHandle, useRef, useState, type ReactNode, type Ref } from "react";
import { Group, Panel, Separator, type Layout } from "react-resizable-panels";
import type { SplitLayout, ViewState } from "../documents/store";
import { EditorPane } from "../editor/EditorPane";
import { FormatToolbar } from "../editor/FormatToolbar";
import type { EditorConfig, EditorHandle, EditorTheme, ViewStateReport } from "../editor/MarkdownEditor";
import type { FormatKind } from "../editor/formatText";
import type { ViewMode } from "../groups/groups";
import type { DocumentViewHandle } from "./viewHandles";
import { ViewModeSwitch } from "./ViewModeSwitch";
import { PreviewPane } from "./PreviewPane";

export interface DocumentViewProps {
  doc: { readonly id: string; readonly contents: string; readonly viewState: ViewState };
  theme: EditorTheme;
  mode: ViewMode;
  onModeChange: (mode: ViewMode) => void;
  onContents: (docId: string, text: string) => void;
  onViewState: (docId: string, report: ViewStateReport) => void;
  preview: ReactNode;
  editorConfig: EditorConfig;
  /** The document's stored division, when valid. */
  splitLayout: SplitLayout | undefined;
  onSplitLayoutChange: (layout: SplitLayout) => void;
  zoom: number;
  /** Whether this is the focused group's view. */
  inFocusedGroup?: boolean;
  ref?: Ref<DocumentViewHandle>;
}

const EDITOR_PANEL = "editor";
const PREVIEW_PANEL = "preview";

export default function DocumentView({
  doc,
  theme,
  mode,
  onModeChange,
  onContents,
  onViewState,
  preview,
  editorConfig,
  splitLayout,
  onSplitLayoutChange,
  zoom,
  inFocusedGroup = false,
  ref,
}: DocumentViewProps) {
  const editorRef = useRef<EditorHandle>(null);
  const showsEditor = mode !== "preview";
  const modeRef = useRef(mode);
  modeRef.current = mode;

  useImperativeHandle(
    ref,
    () => ({
      applyFormat(kind: FormatKind) {
        if (modeRef.current !== "preview") editorRef.current?.applyFormat(kind);
      },
    }),
    [],
  );

  const onFormat = useCallback((kind: FormatKind) => editorRef.current?.applyFormat(kind), []);

  // Report only real changes: the library also reports the starting layout.
  const stored = useRef(splitLayout);
  stored.current = splitLayout;
  const onLayoutChange = useCallback(
    (layout: Layout) => {
      const editor = layout[EDITOR_PANEL];
      const previewShare = layout[PREVIEW_PANEL];
      if (editor === undefined || previewShare === undefined) return;
      const known = stored.current;
      if (known !== undefined && known.editor === editor && known.preview === previewShare) return;
      if (known === undefined && editor === 50 && previewShare === 50) return;
      onSplitLayoutChange({ editor, preview: previewShare });
    },
    [onSplitLayoutChange],
  );

  const editorPane = (
    <EditorPane
      ref={editorRef}
      bordered={mode === "split"}
      doc={doc}
      theme={theme}
      editorConfig={editorConfig}
      onContents={onContents}
      onViewState={onViewState}
      inFocusedGroup={inFocusedGroup}
    />
  );
  // Rendering a long document's preview takes a while: a document that has
  // just opened shows its text in the editor first, its preview a frame later.
  const showsPreview = mode !== "editor";
  const [previewShown, setPreviewShown] = useState(!showsEditor);
  useEffect(() => {
    if (previewShown || !showsPreview) return;
    // Two frames: the editor's text is painted, and the editor has measured
    // and settled its lines, before the preview's work holds the page.
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => setPreviewShown(true));
    });
    return () => cancelAnimationFrame(frame);
  }, [previewShown, showsPreview]);
  const previewPane = <PreviewPane zoom={zoom}>{previewShown ? preview : null}</PreviewPane>;

  let panes: ReactNode;
  if (mode === "split") {
    const start = splitLayout ?? { editor: 50, preview: 50 };
    panes = (
      <Group
        className="document-view__split"
        orientation="horizontal"
        defaultLayout={{ [EDITOR_PANEL]: start.editor, [PREVIEW_PANEL]: start.preview }}
        onLayoutChange={onLayoutChange}
      >
        <Panel id={EDITOR_PANEL} minSize="20" className="document-view__panel">
          {editorPane}
        </Panel>
        <Separator className="document-view__divider" aria-label="Redimensionar paneles">
          <span className="document-view__grip" aria-hidden="true" />
        </Separator>
        <Panel id={PREVIEW_PANEL} minSize="20" className="document-view__panel">
          {previewPane}
        </Panel>
      </Group>
    );
  } else {
    panes = <div className="document-view__single">{mode === "editor" ? editorPane : previewPane}</div>;
  }

  return (
    <div className="document-view" data-mode={mode}>
      <div className="document-view__tools">
        <FormatToolbar onFormat={onFormat} disabled={!showsEditor} />
        <ViewModeSwitch mode={mode} onModeChange={onModeChange} />
      </div>
      <div className="document-view__panes" key={mode}>
        {panes}
      </div>
    </div>
  );
}
