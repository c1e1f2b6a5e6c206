// Keeps a document's line ends in the style it was read with. The editor
// splits lines at line feeds only, so a CRLF line holds its carriage return as
// its last character; left alone, every line the user adds would end in a bare
// LF, and the cursor could sit between the CR and the LF of a line end. Here
// new line ends (typed, pasted, dropped, from formatting commands) take the
// document's style, the two halves of a CRLF are never split by a deletion,
// and the cursor never rests between them.
import {
  EditorSelection,
  EditorState,
  Facet,
  Prec,
  type ChangeSpec,
  type Extension,
  type Text,
  type Transaction,
  type TransactionSpec,
} from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import type { LineBreak } from "../documents/lineBreaks";

/** The document's line-end style; LF unless given. */
export const lineBreakStyle = Facet.define<LineBreak, LineBreak>({
  combine: (values) => values[0] ?? "\n",
});

const CR = 13;
const LF = 10;

const charAt = (doc: Text, pos: number): number =>
  pos >= 0 && pos < doc.length ? doc.sliceString(pos, pos + 1).charCodeAt(0) : -1;

/** Whether `pos` lies between the CR and the LF of one CRLF. */
export function insideCrlf(doc: Text, pos: number): boolean {
  return pos > 0 && charAt(doc, pos - 1) === CR && charAt(doc, pos) === LF;
}

/** Edits by the user: typing, pasting, dropping, formatting and deleting. */
function byUser(tr: Transaction): boolean {
  return tr.isUserEvent("input") || tr.isUserEvent("delete") || tr.isUserEvent("move");
}

/** Changes, in the coordinates after `tr`, that mend the line ends it made. */
function lineEndRepairs(tr: Transaction, style: LineBreak): ChangeSpec[] {
  const before = tr.startState.doc;
  const after = tr.newDoc;
  const repairs: ChangeSpec[] = [];
  tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
    const text = inserted.sliceString(0, inserted.length, "\n");
    // Line ends the change brings take the document's style.
    for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) {
      const pos = fromB + i;
      const crBefore = charAt(after, pos - 1) === CR;
      if (style === "\r\n" && !crBefore) repairs.push({ from: pos, insert: "\r" });
      else if (style === "\n" && crBefore && i > 0) repairs.push({ from: pos - 1, to: pos });
    }
    if (fromA === toA) return;
    // A change that took one half of a CRLF: a plain deletion takes the other
    // half too, so the lines join rather than keep a stray CR or gain a bare
    // LF; a replacement (Enter takes the spaces after the cursor, the CR
    // among them) gets its half back.
    if (charAt(before, toA - 1) === CR && charAt(before, toA) === LF && !text.endsWith("\r")) {
      repairs.push(text === "" ? { from: toB, to: toB + 1 } : { from: toB, insert: "\r" });
    }
    if (charAt(before, fromA) === LF && charAt(before, fromA - 1) === CR && !text.startsWith("\n")) {
      repairs.push(text === "" ? { from: fromB - 1, to: fromB } : { from: fromB, insert: "\n" });
    }
  });
  return repairs;
}

/** The selection with no end between a CR and its LF (moved before the CR). */
function settledSelection(
  doc: Text,
  selection: EditorSelection,
  previous: EditorSelection | null,
): EditorSelection | null {
  let moved = false;
  const ranges = selection.ranges.map((range, index) => {
    let { anchor, head } = range;
    if (insideCrlf(doc, anchor)) anchor -= 1;
    if (insideCrlf(doc, head)) {
      // One step right from the end of a line goes on to the next line.
      const from = previous?.ranges[index]?.head;
      head = from === head - 1 ? head + 1 : head - 1;
    }
    if (anchor === range.anchor && head === range.head) return range;
    moved = true;
    return EditorSelection.range(anchor, head);
  });
  return moved ? EditorSelection.create(ranges, selection.mainIndex) : null;
}

const keepLineEnds = EditorState.transactionFilter.of((tr) => {
  const style = tr.startState.facet(lineBreakStyle);
  const repairs = tr.docChanged && byUser(tr) ? lineEndRepairs(tr, style) : [];
  if (repairs.length === 0) {
    if (!tr.selection && !tr.docChanged) return tr;
    const keyboard = tr.isUserEvent("select") && !tr.isUserEvent("select.pointer");
    const settled = settledSelection(tr.newDoc, tr.newSelection, keyboard ? tr.startState.selection : null);
    return settled === null ? tr : [tr, { selection: settled, sequential: true }];
  }
  const changes = tr.state.changes(repairs);
  // `tr.state` is the state after `tr` (its changes, not yet its filters).
  const doc = changes.apply(tr.newDoc);
  const mapped = tr.newSelection.map(changes);
  const spec: TransactionSpec = {
    changes,
    selection: settledSelection(doc, mapped, null) ?? mapped,
    sequential: true,
  };
  return [tr, spec];
});

/**
 * A change widened so that neither end falls between the CR and the LF of a
 * line end of `text` (the text it applies to).
 */
export function wholeLineEnds(
  text: string,
  change: { from: number; to: number; insert: string },
): { from: number; to: number; insert: string } {
  let { from, to, insert } = change;
  const inside = (pos: number) => pos > 0 && text.charCodeAt(pos - 1) === CR && text.charCodeAt(pos) === LF;
  if (inside(from)) {
    from -= 1;
    insert = "\r" + insert;
  }
  if (inside(to)) {
    to += 1;
    insert += "\n";
  }
  return { from, to, insert };
}

/** End and Shift+End stop before the CR of a CRLF line end. */
function lineEnd(extend: boolean) {
  return (view: EditorView): boolean => {
    const { state } = view;
    const selection = EditorSelection.create(
      state.selection.ranges.map((range) => {
        let end = view.moveToLineBoundary(range, true);
        if (insideCrlf(state.doc, end.head)) end = EditorSelection.cursor(end.head - 1);
        return extend ? EditorSelection.range(range.anchor, end.head) : end;
      }),
      state.selection.mainIndex,
    );
    if (selection.eq(state.selection)) return true;
    view.dispatch({ selection, scrollIntoView: true, userEvent: "select" });
    return true;
  };
}

/** Line-end keeping for an editor of a document with the given style. */
export function lineEnds(style: LineBreak): Extension {
  return [
    lineBreakStyle.of(style),
    keepLineEnds,
    Prec.high(
      keymap.of([
        { key: "End", run: lineEnd(false), shift: lineEnd(true) },
        { mac: "Cmd-ArrowRight", run: lineEnd(false), shift: lineEnd(true) },
      ]),
    ),
  ];
}
