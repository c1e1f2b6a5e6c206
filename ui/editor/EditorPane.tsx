// The editor pane of a document view: a header with the text size over the source editor.
import { useMemo, useRef } from "react";
import { MarkdownEditor, type MarkdownEditorProps } from "./MarkdownEditor";
import { byteSizeLabel, formatByteSize } from "./textMeasures";
import "./editor.css";

export interface EditorPaneProps extends MarkdownEditorProps {
  /** Draws the divider on the right, as in split mode. */
  bordered?: boolean;
}

export function EditorPane({ bordered = false, ...editorProps }: EditorPaneProps) {
  // Counting a large text takes a while; the editor counts its own changes,
  // so a text that comes back from our own edit is not counted again.
  const measured = useRef<{ text: string; bytes: number } | null>(null);
  const contents = editorProps.doc.contents;
  const legacy = editorProps.doc.encoding === "windows-1252";
  const size = useMemo(() => {
    // One byte per character in Windows-1252.
    if (legacy) return byteSizeLabel(contents.length);
    const known = measured.current;
    return known && known.text === contents ? byteSizeLabel(known.bytes) : formatByteSize(contents);
  }, [contents, legacy]);
  return (
    <section
      className={`plumeta-editor-pane${bordered ? " plumeta-editor-pane--bordered" : ""}`}
      aria-label="Editor de Markdown"
      data-pane="editor"
    >
      <header className="plumeta-editor-pane__header">
        <span>
          <span className="plumeta-editor-pane__dot" aria-hidden="true">
            ●
          </span>
          FUENTE / MARKDOWN
        </span>
        <span className="plumeta-editor-pane__size">
          {legacy ? "Windows-1252" : "UTF-8"} · {size}
        </span>
      </header>
      <div className="plumeta-editor-pane__body">
        <MarkdownEditor
          {...editorProps}
          onTextBytes={(text, bytes) => {
            measured.current = { text, bytes };
          }}
        />
      </div>
    </section>
  );
}
