// The source editor of one document, on CodeMirror 6.
import { historyField } from "@codemirror/commands";
import { Annotation, EditorSelection, EditorState, Transaction, type Extension } from "@codemirror/state";
import { EditorView, type ViewUpdate } from "@codemirror/view";
import { useEffect, useImperativeHandle, useLayoutEffect, useRef, useState, type Ref } from "react";
import {
  baseExtensions,
  configurableExtensions,
  createConfigCompartment,
  type EditorConfig,
  type EditorTheme,
} from "./editorSetup";
import { openFindReplace } from "./findReplace";
import { formatText, type FormatKind } from "./formatText";
import { lineEnds, wholeLineEnds } from "./lineBreaks";
import type { LineBreak } from "../documents/lineBreaks";
import { answerEditorFocusRequests, takeEditorFocusRequest, type FocusRequest } from "./focusRequest";
import { leaveEditor, successorOf, takeEditor } from "./handoff";
import { minimalChange, utf8Length, utf8LengthDelta, type ChangedSpan } from "./textMeasures";
import { TrackedText, type TextEdit } from "./trackedText";
import { editorDocIds } from "./imagePaste";

export type { EditorConfig, EditorTheme } from "./editorSetup";

/** Report delay of the view state, and quiet time before taking outside text. */
export const VIEW_STATE_DELAY_MS = 200;
export const EXTERNAL_SYNC_DELAY_MS = 200;

/** What the editor reads back of a saved view state; other fields are ignored. */
export interface SavedViewState {
  readonly cursor?: unknown;
  readonly scrollTop?: unknown;
}

export interface EditorDocument {
  readonly id: string;
  readonly contents: string;
  /** The line end every new line gets; LF when absent. */
  readonly lineBreak?: LineBreak;
  /** Set when the file is not UTF-8. */
  readonly encoding?: "windows-1252";
  readonly viewState?: SavedViewState;
}

export interface ViewStateReport {
  cursor: number;
  scrollTop: number;
  line: number;
  column: number;
}

export interface EditorHandle {
  applyFormat(kind: FormatKind): void;
  /** The live CodeMirror view, while there is one. */
  editorView(): EditorView | null;
  /** Opens the search panel, on its replace field when `replace`. */
  openSearch(replace: boolean): void;
}

export interface MarkdownEditorProps {
  doc: EditorDocument;
  theme: EditorTheme;
  editorConfig: EditorConfig;
  onContents: (docId: string, text: string) => void;
  onViewState: (docId: string, report: ViewStateReport) => void;
  /** Whether the editor is in the focused group: only that one takes focus requests. */
  inFocusedGroup?: boolean;
  ref?: Ref<EditorHandle>;
  /**
   * Optional: the editor's text and its UTF-8 size after every change, the
   * size counted from the changed spans only (for the pane's size label).
   */
  onTextBytes?: (text: string, bytes: number) => void;
  /** Optional: the cursor's line (counted from 0) after every edit or move. */
  onCursorLine?: (line: number) => void;
}

/** Marks the transaction that takes text changed elsewhere (not reported back). */
export const externalChange = Annotation.define<boolean>();

const usable = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v) && v >= 0;

/** Applies one formatting command to the editor as one change and one undo step. */
export function applyFormatToView(view: EditorView, kind: FormatKind, text?: string): void {
  const state = view.state;
  const oldText = text ?? state.doc.toString();
  const main = state.selection.main;
  const out = formatText(kind, { text: oldText, selectionStart: main.from, selectionEnd: main.to });
  view.dispatch({
    changes: wholeLineEnds(oldText, minimalChange(oldText, out.text)),
    selection: EditorSelection.single(out.selectionStart, out.selectionEnd),
    scrollIntoView: true,
    userEvent: "input.format",
  });
  view.focus();
}

/** The text after an update, built from the text before it and the update's changes. */
export function applyChanges(before: string, update: Pick<ViewUpdate, "changes">): string {
  return trackChanges(new TrackedText(before), update);
}

/** Moves a tracked text on by an update's changes and returns the new whole text. */
function trackChanges(tracked: TrackedText, update: Pick<ViewUpdate, "changes">): string {
  const edits: TextEdit[] = [];
  update.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    edits.push({ from: fromA, to: toA, insert: inserted.toString() });
  });
  return tracked.apply(edits);
}

/** Focuses the editor; with a line, puts the cursor at its start, in the middle of the view. */
function takeFocus(view: EditorView, request: FocusRequest): void {
  const { line } = request;
  if (line !== undefined && Number.isInteger(line) && line >= 1) {
    const at = view.state.doc.line(Math.min(line, view.state.doc.lines)).from;
    view.dispatch({ selection: EditorSelection.cursor(at), effects: EditorView.scrollIntoView(at, { y: "center" }) });
  }
  view.focus();
}

// The fixed facilities are plain values: made once, shared by every editor.
let sharedBase: Extension | null = null;

export function MarkdownEditor(props: MarkdownEditorProps) {
  // A new document gets a new editor: fresh history, restored view state.
  return <DocumentEditor key={props.doc.id} {...props} />;
}

function DocumentEditor({
  doc,
  theme,
  editorConfig,
  onContents,
  onViewState,
  onTextBytes,
  onCursorLine,
  inFocusedGroup = false,
  ref,
}: MarkdownEditorProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const compartment = useRef(createConfigCompartment()).current;
  // The latest inputs, read by listeners and timers when they run.
  const latest = useRef({ doc, onContents, onViewState, onTextBytes, onCursorLine, inFocusedGroup });
  latest.current = { doc, onContents, onViewState, onTextBytes, onCursorLine, inFocusedGroup };
  // The editor's whole text, kept in step with every change: building it from
  // the document tree on each keystroke costs time proportional to its size.
  const [editorText] = useState(() => new TrackedText(doc.contents));
  const editorBytes = useRef<number | null>(null);
  const lastEditAt = useRef(Number.NEGATIVE_INFINITY);
  const syncTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useLayoutEffect(() => {
    const host = hostRef.current!;
    let reportTimer: ReturnType<typeof setTimeout> | null = null;

    const report = () => {
      reportTimer = null;
      const v = viewRef.current;
      if (!v) return;
      const head = v.state.selection.main.head;
      // Lines are split at line feeds only, so this equals cursorPosition of the text.
      const at = v.state.doc.lineAt(head);
      const line = at.number;
      const column = head - at.from + 1;
      const { doc: d, onViewState: cb } = latest.current;
      cb(d.id, { cursor: head, scrollTop: v.scrollDOM.scrollTop, line, column });
    };
    const trigger = () => {
      if (reportTimer === null) reportTimer = setTimeout(report, VIEW_STATE_DELAY_MS);
    };

    const listener = EditorView.updateListener.of((update: ViewUpdate) => {
      if (update.docChanged) {
        const external = update.transactions.every((tr) => !tr.docChanged || tr.annotation(externalChange));
        const text = trackChanges(editorText, update);
        const measure = latest.current.onTextBytes;
        if (measure) {
          const spans: ChangedSpan[] = [];
          update.changes.iterChanges((fromA, toA, fromB, toB) => spans.push({ fromA, toA, fromB, toB }));
          const before = update.startState.doc;
          const after = update.state.doc;
          editorBytes.current =
            editorBytes.current === null
              ? utf8Length(text)
              : editorBytes.current +
                utf8LengthDelta(
                  spans,
                  before.length,
                  after.length,
                  (a, b) => before.sliceString(a, b),
                  (a, b) => after.sliceString(a, b),
                );
          measure(text, editorBytes.current);
        }
        if (!external) {
          lastEditAt.current = Date.now();
          const { doc: d, onContents: cb } = latest.current;
          cb(d.id, text);
        }
      }
      if (update.docChanged || update.transactions.some((tr) => tr.selection)) {
        trigger();
        const cursorLine = latest.current.onCursorLine;
        if (cursorLine) cursorLine(update.state.doc.lineAt(update.state.selection.main.head).number - 1);
      }
    });

    sharedBase ??= baseExtensions();
    const extensions = [sharedBase, lineEnds(doc.lineBreak ?? "\n"), compartment.of(configurableExtensions(theme, editorConfig)), listener];
    // The editor of the document this one continues, when there is one.
    const handed = takeEditor(doc.id);
    let handedState: EditorState | null = null;
    if (handed !== null && handed.text === doc.contents) {
      try {
        handedState = EditorState.fromJSON(handed.state, { extensions }, { history: historyField });
      } catch {
        handedState = null;
      }
    }
    const view =
      handedState !== null
        ? new EditorView({ parent: host, state: handedState })
        : new EditorView({ parent: host, doc: doc.contents, extensions });
    viewRef.current = view;
    editorDocIds.set(view, doc.id);
    if (onTextBytes) editorBytes.current = utf8Length(doc.contents);
    view.scrollDOM.addEventListener("scroll", trigger, { passive: true });

    // Restore where the user was, unless asked to show a line.
    const request = inFocusedGroup ? takeEditorFocusRequest(doc.id) : null;
    const saved =
      request?.line !== undefined ? {} : handed !== null ? { scrollTop: handed.scrollTop } : (doc.viewState ?? {});
    if (usable(saved.cursor)) {
      const pos = Math.min(Math.floor(saved.cursor), view.state.doc.length);
      view.dispatch({ selection: EditorSelection.cursor(pos) });
    }
    if (usable(saved.scrollTop)) {
      // Scrolled only once the first measurement has replaced the estimated
      // line heights: an offset set earlier would be re-anchored to the line
      // it showed under the estimates and land elsewhere.
      const top = saved.scrollTop;
      view.requestMeasure({
        read: () => null,
        write: () => {
          view.scrollDOM.scrollTop = top;
        },
      });
    }
    if (request !== null) takeFocus(view, request);
    else if (handed?.focused) view.focus();
    const stopAnswering = answerEditorFocusRequests((docId, asked) => {
      if (docId !== latest.current.doc.id || !latest.current.inFocusedGroup) return false;
      takeFocus(view, asked);
      return true;
    });

    return () => {
      const next = successorOf(latest.current.doc.id);
      if (next !== null) {
        leaveEditor({
          docId: next,
          text: editorText.text,
          state: view.state.toJSON({ history: historyField }),
          scrollTop: view.scrollDOM.scrollTop,
          focused: view.hasFocus,
        });
      }
      stopAnswering();
      view.scrollDOM.removeEventListener("scroll", trigger);
      if (reportTimer !== null) clearTimeout(reportTimer);
      if (syncTimer.current !== null) clearTimeout(syncTimer.current);
      syncTimer.current = null;
      viewRef.current = null;
      view.destroy();
    };
    // Created once per document; later input changes are handled below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Follow the theme and the editor settings without touching text or history.
  // The configuration comes whole, one object per change of any setting in it.
  const firstConfig = useRef(true);
  useEffect(() => {
    if (firstConfig.current) {
      firstConfig.current = false;
      return;
    }
    viewRef.current?.dispatch({
      effects: compartment.reconfigure(configurableExtensions(theme, editorConfig)),
    });
  }, [compartment, theme, editorConfig]);

  // Take text changed elsewhere (the same document in the other group), but
  // never while the user is typing here. Most of the time the text that comes
  // back is the very one this editor has just reported; it is compared with
  // the editor's only once typing pauses (when an outside text would be taken
  // anyway), so that no keystroke pays for comparing two long texts.
  useEffect(() => {
    const sync = () => {
      syncTimer.current = null;
      const view = viewRef.current;
      if (!view) return;
      const wait = lastEditAt.current + EXTERNAL_SYNC_DELAY_MS - Date.now();
      if (wait > 0) {
        syncTimer.current = setTimeout(sync, wait);
        return;
      }
      const target = latest.current.doc.contents;
      const current = editorText.text;
      if (target === current) return;
      view.dispatch({
        changes: minimalChange(current, target),
        annotations: [externalChange.of(true), Transaction.addToHistory.of(false)],
      });
    };
    if (syncTimer.current === null) sync();
  }, [doc.contents]);

  useImperativeHandle(
    ref,
    () => ({
      applyFormat(kind: FormatKind) {
        const view = viewRef.current;
        if (view) applyFormatToView(view, kind, editorText.text);
      },
      editorView: () => viewRef.current,
      openSearch(replace: boolean) {
        const view = viewRef.current;
        if (view) openFindReplace(view, replace);
      },
    }),
    [],
  );

  return <div ref={hostRef} className="plumeta-editor" style={{ height: "100%", minHeight: 0 }} />;
}
