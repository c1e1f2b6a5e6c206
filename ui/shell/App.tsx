// Root view until the full application shell exists: one untitled document,
// its source editor with the formatting toolbar, and its live preview side by
// side. No explorer, tabs, header or status bar yet.
import { useCallback, useEffect, useRef } from "react";
import { openDocument, setViewState, snapshot, untitledPath, updateContents, useDocuments } from "../documents";
import { EditorPane, FormatToolbar, type EditorHandle, type FormatKind, type ViewStateReport } from "../editor";
import { MarkdownPreview } from "../render";
import { effectiveEditorFontSize } from "../settings/settings";
import { useSettings } from "../settings/useSettings";
import { useTheme } from "../settings/theme";
import "./App.css";

export function App() {
  const { docs, activeId } = useDocuments();
  const settings = useSettings();
  const { theme } = useTheme();
  const editorRef = useRef<EditorHandle>(null);

  useEffect(() => {
    // Read the store itself: a stale render must not open a second document.
    if (snapshot().docs.length === 0) openDocument(untitledPath(), "");
  }, [docs.length]);

  const onContents = useCallback((id: string, text: string) => updateContents(id, text), []);
  const onViewState = useCallback((id: string, report: ViewStateReport) => setViewState(id, report), []);
  const onFormat = useCallback((kind: FormatKind) => editorRef.current?.applyFormat(kind), []);

  const doc = docs.find((d) => d.id === activeId);
  if (!doc) return <div className="plumeta-app" />;

  const editorConfig = {
    fontSize: effectiveEditorFontSize(settings.editorFontSize, settings.zoom),
    tabWidth: settings.tabWidth,
    lineNumbers: settings.lineNumbers,
    wordWrap: settings.wordWrap,
    spellcheck: settings.spellcheck,
  };

  return (
    <div className="plumeta-app">
      <div className="plumeta-app__source">
        <FormatToolbar onFormat={onFormat} />
        <EditorPane
          ref={editorRef}
          bordered
          doc={doc}
          theme={theme}
          editorConfig={editorConfig}
          onContents={onContents}
          onViewState={onViewState}
        />
      </div>
      <div className="plumeta-app__preview">
        <MarkdownPreview
          markdown={doc.contents}
          theme={theme}
          fontSize={settings.previewFontSize}
          className={settings.previewFont === "serif" ? "plumeta-serif" : undefined}
        />
      </div>
    </div>
  );
}
