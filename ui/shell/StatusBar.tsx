// The status bar under the editing area.

import { memo } from "react";
import { shortcutOf } from "../commands/commands";
import { useDocumentCounts } from "./useShellView";
import "./StatusBar.css";

export interface StatusBarProps {
  /** The focused document's display name, or null without one. */
  fileName: string | null;
  line: number | undefined;
  column: number | undefined;
  status: string;
  words: number;
  lines: number;
  zoom: number;
}

/** "1 línea", "0 líneas", "2 líneas". */
export const countLabel = (count: number, one: string, many: string): string => `${count} ${count === 1 ? one : many}`;

export const StatusBar = memo(function StatusBar({ fileName, line, column, status, words, lines, zoom }: StatusBarProps) {
  return (
    <footer className="status-bar" aria-label="Estado del documento">
      <span className="status-bar__file" title={fileName ?? undefined}>
        {fileName ?? "Sin documento"}
      </span>
      {line !== undefined && column !== undefined && (
        <span className="status-bar__position">
          Ln {line}, Col {column}
        </span>
      )}
      <span className="status-bar__status" role="status" title={status || undefined}>
        {status}
      </span>
      <span className="status-bar__space" />
      <span className="status-bar__stats">
        {countLabel(words, "palabra", "palabras")} · {countLabel(lines, "línea", "líneas")}
      </span>
      {zoom !== 100 && (
        <span
          className="status-bar__zoom"
          title={`Zoom de texto (${shortcutOf("zoom-in")} / ${shortcutOf("zoom-out")} / ${shortcutOf("zoom-reset")})`}
        >
          {zoom}%
        </span>
      )}
      <span className="status-bar__language">
        <span className="status-bar__dot" aria-hidden="true">
          ●
        </span>{" "}
        Markdown
      </span>
      <span className="status-bar__place">LOCAL</span>
    </footer>
  );
});

export type CountingStatusBarProps = Omit<StatusBarProps, "words" | "lines"> & {
  docId: string | null;
  contents: string;
};

/** The status bar counting the shown document's words and lines itself. */
export const CountingStatusBar = memo(function CountingStatusBar({ docId, contents, ...rest }: CountingStatusBarProps) {
  const { words, lines } = useDocumentCounts(docId, contents);
  return <StatusBar {...rest} words={words} lines={lines} />;
});
