// One group's view of its document: the tool row, then the source editor,
// the preview, or both side by side with a divider whose position is kept
// per document. Loaded on demand with the editor, so the first paint of the
// window does not wait for it.

import { EditorView } from "@codemirror/view";
import { useCallback, useEffect, useImperativeHandle, useRef, useState, type ReactNode, type Ref } from "react";
import { Group, Panel, Separator, type Layout } from "react-resizable-panels";
import type { SplitLayout, ViewState } from "../documents/store";
import { EditorPane } from "../editor/EditorPane";
import { FormatToolbar } from "../editor/FormatToolbar";
import type { EditorConfig, EditorHandle, EditorTheme, ViewStateReport } from "../editor/MarkdownEditor";
import type { FormatKind } from "../editor/formatText";
import type { ViewMode } from "../groups/groups";
import { ShownPreviewContext, type ShownPreview } from "../render/shownPreview";
import { useSettings } from "../settings/useSettings";
import { publishReadingPosition } from "./readingPosition";
import { PaneSync, type Pane } from "./scrollSync/paneSync";
import type { DocumentViewHandle, HeadingPlace } from "./viewHandles";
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
  /** The group showing the view, for the outline's reading position. */
  groupId?: string;
  ref?: Ref<DocumentViewHandle>;
}

const EDITOR_PANEL = "editor";
const PREVIEW_PANEL = "preview";

/** What the user does to a pane that makes it lead the scroll sync. */
const LEAD_EVENTS = ["wheel", "pointerdown", "keydown", "touchstart"] as const;

// Space left above a heading brought to the top of the preview.
const HEADING_MARGIN = 12;

/** The element of a heading in the preview: the block's own, or its nth heading inside. */
function headingElement(shown: ShownPreview, place: HeadingPlace): Element | null {
  const block = shown.blockElement(place.block);
  if (block === null) return null;
  if (/^H[1-6]$/.test(block.tagName) && place.inBlock === 0) return block;
  return block.querySelectorAll("h1, h2, h3, h4, h5, h6")[place.inBlock] ?? block;
}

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
  groupId,
  ref,
}: DocumentViewProps) {
  const editorRef = useRef<EditorHandle>(null);
  const showsEditor = mode !== "preview";
  const modeRef = useRef(mode);
  modeRef.current = mode;
  const { syncScroll } = useSettings();
  const syncScrollRef = useRef(syncScroll);
  syncScrollRef.current = syncScroll;

  // Where the reader is, for the outline.
  const place = useRef({ groupId, docId: doc.id });
  place.current = { groupId, docId: doc.id };
  const publishLine = useCallback((line: number) => {
    const { groupId: group, docId } = place.current;
    if (group !== undefined) publishReadingPosition(group, docId, Math.floor(line));
  }, []);

  // The preview's scrolling container and what it shows.
  const previewScrollRef = useRef<HTMLDivElement>(null);
  const shownRef = useRef<ShownPreview | null>(null);
  const [sync] = useState(
    () =>
      new PaneSync({
        editor: () => (modeRef.current === "preview" ? null : (editorRef.current?.editorView() ?? null)),
        previewScroller: () => (modeRef.current === "editor" ? null : previewScrollRef.current),
        shown: () => (modeRef.current === "editor" ? null : shownRef.current),
        enabled: () => syncScrollRef.current && modeRef.current === "split",
        onTopLine: publishLine,
      }),
  );
  useEffect(() => () => sync.dispose(), [sync]);

  // The preview's content changes size as diagrams are drawn and images
  // load: the sync puts it back beside the editor.
  const [resizes] = useState(() =>
    typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => sync.reanchor()),
  );
  useEffect(() => () => resizes?.disconnect(), [resizes]);
  // A new zoom scales the preview's content without changing its own size.
  useEffect(() => sync.reanchor(), [sync, zoom]);
  const onShown = useCallback(
    (shown: ShownPreview | null) => {
      const before = shownRef.current?.article ?? null;
      shownRef.current = shown;
      const article = shown?.article ?? null;
      if (article !== before) {
        if (before !== null) resizes?.unobserve(before);
        if (article !== null) resizes?.observe(article);
      }
      if (shown !== null) sync.reanchor();
    },
    [sync, resizes],
  );

  // A search asked for while only the preview is shown, run once the editor is.
  const pendingSearch = useRef<boolean | null>(null);
  const onModeChangeRef = useRef(onModeChange);
  onModeChangeRef.current = onModeChange;

  useImperativeHandle(
    ref,
    () => ({
      applyFormat(kind: FormatKind) {
        if (modeRef.current !== "preview") editorRef.current?.applyFormat(kind);
      },
      revealHeading(heading: HeadingPlace) {
        sync.jumpedTo(heading.line);
        publishLine(heading.line);
        const view = modeRef.current === "preview" ? null : (editorRef.current?.editorView() ?? null);
        if (view !== null) {
          const doc = view.state.doc;
          const at = doc.line(Math.min(heading.line + 1, doc.lines)).from;
          view.dispatch({ selection: { anchor: at }, effects: EditorView.scrollIntoView(at, { y: "start", yMargin: 0 }) });
          view.focus();
        }
        const scroller = previewScrollRef.current;
        const shown = shownRef.current;
        if (modeRef.current !== "editor" && scroller !== null && shown !== null) {
          shown.reveal?.(heading.block);
          const element = headingElement(shown, heading);
          if (element !== null) {
            const top = element.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
            scroller.scrollTop += top - HEADING_MARGIN;
          }
        }
      },
      openSearch(replace: boolean) {
        if (modeRef.current !== "preview") {
          editorRef.current?.openSearch(replace);
          return;
        }
        // Search happens in the source: show it beside the preview first.
        pendingSearch.current = replace;
        onModeChangeRef.current("split");
      },
    }),
    [sync, publishLine],
  );
  useEffect(() => {
    const replace = pendingSearch.current;
    if (mode === "preview" || replace === null) return;
    pendingSearch.current = null;
    editorRef.current?.openSearch(replace);
  }, [mode]);

  // Each pane's scrolling, and the user's hand on a pane, reach the sync.
  const [previewShown, setPreviewShown] = useState(!showsEditor);
  useEffect(() => {
    const view = modeRef.current === "preview" ? null : (editorRef.current?.editorView() ?? null);
    const scroller = modeRef.current === "editor" ? null : previewScrollRef.current;
    const undo: Array<() => void> = [];
    const listen = (target: EventTarget, type: string, listener: () => void, capture = false) => {
      const options = { passive: true, capture };
      target.addEventListener(type, listener, options);
      undo.push(() => target.removeEventListener(type, listener, options));
    };
    const attach = (pane: Pane, lead: EventTarget, scrolling: EventTarget) => {
      listen(scrolling, "scroll", () => sync.scrolled(pane));
      for (const type of LEAD_EVENTS) listen(lead, type, () => sync.lead(pane, type === "keydown"), true);
    };
    if (view !== null) attach("editor", view.dom, view.scrollDOM);
    if (scroller !== null) attach("preview", scroller, scroller);
    return () => undo.forEach((stop) => stop());
  }, [mode, previewShown, sync]);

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
      onCursorLine={publishLine}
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
  useEffect(() => {
    if (previewShown || !showsPreview) return;
    // Two frames: the editor's text is painted, and the editor has measured
    // and settled its lines, before the preview's work holds the page.
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => setPreviewShown(true));
    });
    return () => cancelAnimationFrame(frame);
  }, [previewShown, showsPreview]);
  const previewPane = (
    <PreviewPane zoom={zoom} scrollRef={previewScrollRef}>
      <ShownPreviewContext.Provider value={onShown}>{previewShown ? preview : null}</ShownPreviewContext.Provider>
    </PreviewPane>
  );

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
