// What the web view's spell checker must leave alone in the source: code
// spans, code blocks, link targets, autolinks, HTML tags and bare web
// addresses are marked spellcheck="false", on the lines on screen only.

import { syntaxTree } from "@codemirror/language";
import { RangeSetBuilder, type EditorState, type Extension } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";

/** Syntax nodes whose text is not prose. */
export const UNCHECKED_NODES: ReadonlySet<string> = new Set([
  "InlineCode",
  "FencedCode",
  "CodeBlock",
  "URL",
  "Autolink",
  "HTMLTag",
  "HTMLBlock",
  "CommentBlock",
  "Comment",
]);

/** Web addresses written as plain text (no syntax node marks them). */
const BARE_ADDRESS = /\b(?:https?:\/\/|www\.)[^\s<>()[\]]+|[\w.+-]+@[\w-]+(?:\.[\w-]+)+/g;

const unchecked = Decoration.mark({ attributes: { spellcheck: "false" } });

/** The ranges not to check between `from` and `to`, in order and without overlap. */
export function uncheckedRanges(state: EditorState, from: number, to: number): { from: number; to: number }[] {
  const ranges: { from: number; to: number }[] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter(node) {
      if (!UNCHECKED_NODES.has(node.name)) return undefined;
      ranges.push({ from: Math.max(node.from, from), to: Math.min(node.to, to) });
      return false;
    },
  });
  const text = state.doc.sliceString(from, to);
  for (const match of text.matchAll(BARE_ADDRESS)) {
    const start = from + match.index;
    ranges.push({ from: start, to: start + match[0].length });
  }
  ranges.sort((a, b) => a.from - b.from || a.to - b.to);
  const merged: { from: number; to: number }[] = [];
  for (const range of ranges) {
    if (range.to <= range.from) continue;
    const last = merged[merged.length - 1];
    if (last !== undefined && range.from <= last.to) last.to = Math.max(last.to, range.to);
    else merged.push({ ...range });
  }
  return merged;
}

function build(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  for (const { from, to } of view.visibleRanges) {
    for (const range of uncheckedRanges(view.state, from, to)) builder.add(range.from, range.to, unchecked);
  }
  return builder.finish();
}

/** One plugin for every editor, so that a reconfiguration keeps its instance. */
let plugin: Extension | null = null;

export function spellingExclusions(): Extension {
  plugin ??= makePlugin();
  return plugin;
}

function makePlugin(): Extension {
  return ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      constructor(view: EditorView) {
        this.decorations = build(view);
      }
      update(update: ViewUpdate) {
        if (update.docChanged || update.viewportChanged || syntaxTree(update.state) !== syntaxTree(update.startState)) {
          this.decorations = build(update.view);
        }
      }
    },
    { decorations: (plugin) => plugin.decorations },
  );
}
