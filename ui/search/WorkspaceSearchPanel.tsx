// "Buscar en el espacio de trabajo": a field, and the matches of every
// Markdown file under the root, grouped by file, as the host finds them.
// Each key press starts a new search; the host stops the one before.

import { FileText, X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { baseName } from "../documents/paths";
import { invoke, listen, type Unlisten } from "../host";
import {
  NO_RESULTS,
  SEARCH_EVENT,
  applySearchEvent,
  highlightPieces,
  relativePath,
  started,
  summaryText,
  type SearchEvent,
  type SearchResults,
} from "./searchResults";
import "./search.css";

export interface WorkspaceSearchPanelProps {
  root: string | null;
  /** Opens the file with the cursor at the start of `line`. */
  onOpenMatch: (path: string, line: number) => void;
  onClose: () => void;
  /** Changes each time the panel is asked for: the field takes the keyboard again. */
  focusKey?: number;
}

let nextSearch = 0;

/**
 * Results that stream in are shown together at most this often: a batch
 * shown per host event kept a busy page from painting the first ones. The
 * first results of a search, and its end, are shown at once.
 */
export const RESULTS_INTERVAL_MS = 100;

export function WorkspaceSearchPanel({ root, onOpenMatch, onClose, focusKey }: WorkspaceSearchPanelProps) {
  const [query, setQuery] = useState("");
  const [results, setResults] = useState<SearchResults>(NO_RESULTS);
  const field = useRef<HTMLInputElement>(null);
  const listening = useRef<Promise<unknown> | null>(null);

  // The host's results, for as long as the panel is shown.
  useEffect(() => {
    let stop: Unlisten | null = null;
    let gone = false;
    let waiting: SearchEvent[] = [];
    let timer: ReturnType<typeof setTimeout> | null = null;
    let shownAt = -Infinity;
    let shownId: string | null = null;
    const show = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      shownAt = performance.now();
      const events = waiting;
      waiting = [];
      if (!gone) setResults((current) => events.reduce(applySearchEvent, current));
    };
    listening.current = listen<SearchEvent>(SEARCH_EVENT, (event) => {
      waiting.push(event);
      const first = event.id !== shownId;
      shownId = event.id;
      const wait = shownAt + RESULTS_INTERVAL_MS - performance.now();
      if (first || event.done || wait <= 0) show();
      else timer ??= setTimeout(show, wait);
    }).then(
      (unlisten) => {
        if (gone) void unlisten().catch(() => {});
        else stop = unlisten;
      },
      () => {},
    );
    return () => {
      gone = true;
      if (timer !== null) clearTimeout(timer);
      if (stop !== null) void stop().catch(() => {});
      void invoke("cancel_search").catch(() => {});
    };
  }, []);

  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, [focusKey]);

  const search = (text: string, where: string | null) => {
    if (where === null || text.trim() === "") {
      setResults(NO_RESULTS);
      void invoke("cancel_search").catch(() => {});
      return;
    }
    const id = `s${++nextSearch}`;
    setResults(started(id, text));
    void (listening.current ?? Promise.resolve())
      .then(() => invoke("search_workspace", { id, root: where, query: text }))
      .catch((reason: unknown) =>
        setResults((current) =>
          current.id === id ? { ...current, done: true, error: `Error al buscar: ${String(reason)}` } : current,
        ),
      );
  };

  // A new root searches again.
  const lastRoot = useRef(root);
  useEffect(() => {
    if (lastRoot.current === root) return;
    lastRoot.current = root;
    search(query, root);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [root]);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    }
  };

  return (
    <aside className="workspace-search" aria-label="Buscar en el espacio de trabajo">
      <div className="workspace-search__heading">
        <span className="workspace-search__title">BUSCAR EN EL ESPACIO DE TRABAJO</span>
        <button
          type="button"
          className="workspace-search__close"
          title="Cerrar la búsqueda"
          aria-label="Cerrar la búsqueda"
          onClick={onClose}
        >
          <X size={15} aria-hidden />
        </button>
      </div>
      <input
        ref={field}
        className="workspace-search__field"
        type="search"
        placeholder="Buscar en todos los Markdown"
        aria-label="Texto a buscar"
        spellCheck={false}
        value={query}
        disabled={root === null}
        onChange={(event) => {
          setQuery(event.target.value);
          search(event.target.value, root);
        }}
        onKeyDown={onKeyDown}
      />
      <p className="workspace-search__summary" role="status">
        {root === null ? "Elige una carpeta raíz para buscar en tus Markdown." : summaryText(results)}
      </p>
      <div className="workspace-search__results">
        {results.files.map((file) => (
          <section key={file.path} className="workspace-search__file" aria-label={baseName(file.path)}>
            <div className="workspace-search__file-name" title={file.path}>
              <FileText size={13} aria-hidden />
              <span className="workspace-search__file-base">{baseName(file.path)}</span>
              <span className="workspace-search__file-folder">{folderOf(relativePath(file.path, root))}</span>
              <span className="workspace-search__count">{file.count}</span>
            </div>
            <ul className="workspace-search__lines">
              {file.lines.map((line) => (
                <li key={line.line}>
                  <button
                    type="button"
                    className="workspace-search__line"
                    data-line={line.line}
                    title={`Línea ${line.line}`}
                    onClick={() => onOpenMatch(file.path, line.line)}
                  >
                    <span className="workspace-search__line-number">{line.line}</span>
                    <span className="workspace-search__line-text">
                      {highlightPieces(line.text, line.ranges).map((piece, i) =>
                        piece.match ? <mark key={i}>{piece.text}</mark> : <span key={i}>{piece.text}</span>,
                      )}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        ))}
      </div>
    </aside>
  );
}

function folderOf(relative: string): string {
  const cut = Math.max(relative.lastIndexOf("/"), relative.lastIndexOf("\\"));
  return cut < 0 ? "" : relative.slice(0, cut);
}
