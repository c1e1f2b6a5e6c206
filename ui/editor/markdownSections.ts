// The Markdown parse of a long document, split into independent sections.
//
// The Markdown parser reuses the blocks of the previous tree one by one from
// the start of the document up to an edit, so every keystroke costs time in
// proportion to the number of blocks before the cursor (tens of milliseconds
// in a book of a few megabytes). Here the document is cut, at lines where any
// Markdown parse starts afresh, into sections of some kilobytes parsed one at
// a time; an edit re-parses the section it touches and takes every other
// section's tree as it was. The tree is the one the parser gives for the whole
// document, with each section's blocks grouped under one anonymous node (which
// tree cursors and syntax nodes look through).
//
// A line starts afresh when it follows an empty line and begins in its first
// column with a character that can continue no block (no indentation, no list
// marker, no block quote marker): every container and every paragraph before
// it is closed there. Only blocks that run over empty lines until a closing
// line (fenced code, some HTML blocks) can stay open; a section whose last
// block reaches its end is therefore extended to the next such line.
import { NodeProp, NodeType, Parser, Tree, type Input, type PartialParse, type TreeFragment } from "@lezer/common";
import { highlightTree, type Highlighter } from "@lezer/highlight";
import { syntaxTree, type HighlightStyle } from "@codemirror/language";
import { Prec, RangeSetBuilder, type Extension } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";

/** Sections are cut after about this many characters. */
export const SECTION_LENGTH = 16 * 1024;
/** A stop inside a section longer than this ends the parse there (see `stopAt`). */
const LONG_SECTION = 4 * SECTION_LENGTH;
/** Documents shorter than this are parsed in one piece. */
const MIN_SPLIT_LENGTH = 2 * SECTION_LENGTH;
/** Text read at a time when looking for the next place to cut. */
const SCAN_CHUNK = 4096;

/** Marks the anonymous node holding one complete section. */
const sectionProp = new NodeProp<boolean>({ perNode: true });
/** Marks a tree whose top node holds sections (complete or not) only. */
const sectionedProp = new NodeProp<boolean>({ perNode: true });

interface Range {
  from: number;
  to: number;
}

interface OldSection {
  from: number;
  to: number;
  tree: Tree;
}

/** Whether a fresh parse may start at `pos` (a line start after an empty line). */
function startsAfresh(input: Input, pos: number): boolean {
  if (pos < 2 || pos >= input.length) return false;
  const around = input.read(pos - 2, pos + 1);
  if (around.charCodeAt(0) !== 10 || around.charCodeAt(1) !== 10) return false;
  const c = around.charCodeAt(2);
  // Not empty, not indented, no list or block quote marker, no digit (ordered list).
  return !(
    c === 10 ||
    c === 13 ||
    c === 32 ||
    c === 9 ||
    c === 45 /* - */ ||
    c === 43 /* + */ ||
    c === 42 /* * */ ||
    c === 62 /* > */ ||
    (c >= 48 && c <= 57)
  );
}

/** The first place at or after `from` where a fresh parse may start, or the end. */
function nextFreshStart(input: Input, from: number): number {
  const end = input.length;
  let pos = Math.max(from, 2);
  while (pos < end) {
    const to = Math.min(end, pos + SCAN_CHUNK);
    // Read from two characters back so that an empty line cut by the chunk is seen.
    const text = input.read(pos - 2, to);
    let i = text.indexOf("\n\n");
    while (i >= 0) {
      const at = pos - 2 + i + 2;
      if (at >= pos && startsAfresh(input, at)) return at;
      i = text.indexOf("\n\n", i + 1);
    }
    pos = to;
  }
  return end;
}

/** Whether every block of a section's tree closes before the empty line at its end. */
function closesBeforeEnd(tree: Tree, sectionLength: number): boolean {
  let end = 0;
  for (let i = 0; i < tree.children.length; i++) {
    end = Math.max(end, tree.positions[i]! + tree.children[i]!.length);
  }
  return end <= sectionLength - 2;
}

/** Complete sections of earlier trees that lie in unchanged text, in document order. */
function oldSections(fragments: readonly TreeFragment[]): OldSection[] {
  const out: OldSection[] = [];
  for (const f of fragments) {
    const top = f.tree;
    for (let i = 0; i < top.children.length; i++) {
      const child = top.children[i];
      if (!(child instanceof Tree) || !child.prop(sectionProp)) continue;
      const from = top.positions[i]! - f.offset;
      const to = from + child.length;
      if (from >= f.from && to <= f.to) out.push({ from, to, tree: child });
    }
  }
  // Fragments may overlap (a partial tree and an older one beyond it).
  return out.sort((a, b) => a.from - b.from);
}

class SectionedParse implements PartialParse {
  stoppedAt: number | null = null;
  private pos = 0;
  private readonly children: Tree[] = [];
  private readonly positions: number[] = [];
  private topType: NodeType | null = null;
  private inner: PartialParse | null = null;
  private innerTo = 0;
  /** Set when a stop left the last section open: nothing may follow it. */
  private cutShort = false;
  private readonly old: OldSection[];
  private oldIndex = 0;

  constructor(
    private readonly parser: Parser,
    private readonly input: Input,
    private readonly fragments: readonly TreeFragment[],
  ) {
    this.old = oldSections(fragments);
    for (const f of fragments) if (f.tree.type.isTop) this.topType ??= f.tree.type;
  }

  // The start of the section being parsed at least: a wrapped parse may say 0
  // until it is done, and the editor keeps no work of a parse it interrupts
  // that says it has parsed less than the tree it already has.
  get parsedPos(): number {
    return Math.max(this.pos, this.inner ? this.inner.parsedPos : 0);
  }

  // A stop takes effect at the end of the section being parsed: that costs at
  // most one section more, and leaves a complete section the next parse takes
  // as it is, where a section cut short would be parsed again every time.
  stopAt(pos: number): void {
    this.stoppedAt = pos;
    this.passStopInside();
  }

  // In a long section (a document with few places to cut, such as one long
  // list) parsing on to the section's end could cost far more than the
  // editor's budget for a keystroke or a first frame: there the stop is
  // passed to the section's own parse, which is then kept cut short.
  private passStopInside(): void {
    const inner = this.inner;
    const stop = this.stoppedAt;
    if (!inner || stop === null || stop >= this.innerTo || this.innerTo - this.pos <= LONG_SECTION) return;
    if (inner.stoppedAt === null || stop < inner.stoppedAt) inner.stopAt(stop);
  }

  private stopped(): boolean {
    return this.stoppedAt !== null && this.pos >= this.stoppedAt;
  }

  advance(): Tree | null {
    if (this.inner) {
      const done = this.inner.advance();
      if (done) this.sectionParsed(done);
      return null;
    }
    if (this.pos >= this.input.length || this.cutShort) return this.finish();
    // Take unchanged sections as they were, a run of them per step; past a
    // stop too, since that costs next to nothing and keeps the work of earlier
    // parses for the next one (the editor keeps only the latest tree).
    let taken = 0;
    for (let old = this.reusable(); old !== null && taken < 64; old = this.reusable()) {
      this.children.push(old.tree);
      this.positions.push(old.from);
      this.pos = old.to;
      taken++;
    }
    if (taken > 0) return null;
    if (this.stopped()) return this.finish();
    this.startSection(this.sectionEnd(this.pos + SECTION_LENGTH));
    return null;
  }

  /** The old section starting where the parse is, when it may be taken as it was. */
  private reusable(): OldSection | null {
    while (this.oldIndex < this.old.length && this.old[this.oldIndex]!.from < this.pos) this.oldIndex++;
    const old = this.old[this.oldIndex];
    if (!old || old.from !== this.pos) return null;
    const end = this.input.length;
    if (old.to > end || (this.pos > 0 && !startsAfresh(this.input, this.pos))) return null;
    if (old.to < end && !startsAfresh(this.input, old.to)) return null;
    return old;
  }

  /** Where a section reaching at least `atLeast` ends: preferably where an old one did. */
  private sectionEnd(atLeast: number): number {
    const end = this.input.length;
    if (atLeast >= end - SECTION_LENGTH / 2) return end;
    for (let i = this.oldIndex; i < this.old.length; i++) {
      const at = this.old[i]!.from;
      if (at <= this.pos) continue;
      if (at > atLeast + SECTION_LENGTH) break;
      if (at >= atLeast - SECTION_LENGTH / 2 && startsAfresh(this.input, at)) return at;
    }
    return nextFreshStart(this.input, atLeast);
  }

  private startSection(to: number): void {
    this.innerTo = to;
    this.inner = this.parser.startParse(this.input, this.fragments, [{ from: this.pos, to }]);
    this.passStopInside();
  }

  private sectionParsed(tree: Tree): void {
    const innerStop = this.inner!.stoppedAt;
    this.inner = null;
    this.topType ??= tree.type;
    if (innerStop !== null && innerStop < this.innerTo) {
      // A long section stopped inside: kept up to the stop, as the last one.
      this.add(tree, this.pos, false);
      this.pos = this.innerTo;
      this.cutShort = true;
      return;
    }
    if (this.innerTo < this.input.length && !closesBeforeEnd(tree, this.innerTo - this.pos)) {
      if (this.stoppedAt !== null && this.stoppedAt < this.innerTo) {
        // Stopped: kept as it is up to the stop, never taken as a whole
        // section, and the last one (what follows depends on how it ends).
        this.add(tree, this.pos, false);
        this.pos = this.innerTo;
        this.cutShort = true;
        return;
      }
      // A block runs on past the cut: parse again up to a later one, twice as far.
      this.startSection(this.sectionEnd(this.pos + 2 * (this.innerTo - this.pos)));
      return;
    }
    this.add(tree, this.pos, true);
    this.pos = this.innerTo;
  }

  private add(tree: Tree, at: number, complete: boolean): void {
    this.children.push(
      new Tree(NodeType.none, tree.children, tree.positions, tree.length, complete ? [[sectionProp, true]] : undefined),
    );
    this.positions.push(at);
  }

  private finish(): Tree {
    const last = this.children.length - 1;
    const length = last < 0 ? this.pos : this.positions[last]! + this.children[last]!.length;
    const type = this.topType ?? this.parser.parse("").type;
    return new Tree(
      type,
      this.children,
      this.positions,
      Math.max(length, this.stoppedAt === null ? this.input.length : 0),
      [[sectionedProp, true]],
    );
  }
}

/** A parser that parses long documents with `parser` section by section. */
export class SectionedParser extends Parser {
  constructor(private readonly parser: Parser) {
    super();
  }

  createParse(input: Input, fragments: readonly TreeFragment[], ranges: readonly Range[]): PartialParse {
    const whole = ranges.length === 1 && ranges[0]!.from === 0 && ranges[0]!.to === input.length;
    if (!whole || input.length < MIN_SPLIT_LENGTH) return this.parser.startParse(input, fragments, ranges);
    return new SectionedParse(this.parser, input, fragments);
  }
}

/**
 * Highlights [from, to) of a tree as `highlightTree` does, with the same
 * spans, but starting in the sections that hold the range: going through the
 * top node's children one by one from the start of the document would cost
 * time in proportion to the blocks before the range.
 */
export function highlightRange(
  tree: Tree,
  highlighters: readonly Highlighter[],
  putStyle: (from: number, to: number, classes: string) => void,
  from: number,
  to: number,
): void {
  if (!tree.prop(sectionedProp)) {
    highlightTree(tree, highlighters, putStyle, from, to);
    return;
  }
  const scoped = highlighters.filter((h) => !h.scope || h.scope(tree.type));
  const { children, positions } = tree;
  // The first section ending after `from`.
  let lo = 0;
  let hi = children.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (positions[mid]! + children[mid]!.length <= from) lo = mid + 1;
    else hi = mid;
  }
  for (let i = lo; i < children.length && positions[i]! < to; i++) {
    const at = positions[i]!;
    highlightTree(
      children[i] as Tree,
      scoped,
      (a, b, classes) => putStyle(a + at, b + at, classes),
      Math.max(0, from - at),
      to - at,
    );
  }
}

/**
 * Syntax highlighting with one style, as CodeMirror's `syntaxHighlighting`
 * does it, that finds the visible part of a sectioned tree without walking
 * the blocks before it.
 */
export function sectionedHighlighting(style: Highlighter): Extension {
  const marks = new Map<string, Decoration>();
  const mark = (classes: string) => {
    let made = marks.get(classes);
    if (!made) marks.set(classes, (made = Decoration.mark({ class: classes })));
    return made;
  };
  const build = (view: EditorView, tree: Tree): DecorationSet => {
    if (!tree.length) return Decoration.none;
    const builder = new RangeSetBuilder<Decoration>();
    for (const { from, to } of view.visibleRanges) {
      highlightRange(tree, [style], (a, b, classes) => builder.add(a, b, mark(classes)), from, to);
    }
    return builder.finish();
  };
  const plugin = ViewPlugin.fromClass(
    class {
      tree: Tree;
      decorations: DecorationSet;
      decoratedTo: number;
      constructor(view: EditorView) {
        this.tree = syntaxTree(view.state);
        this.decorations = build(view, this.tree);
        this.decoratedTo = view.viewport.to;
      }
      update(update: ViewUpdate) {
        const tree = syntaxTree(update.state);
        const { viewport } = update.view;
        const decoratedTo = update.changes.mapPos(this.decoratedTo, 1);
        if (tree.length < viewport.to && tree.type === this.tree.type && decoratedTo >= viewport.to) {
          // The parse has not reached the end of the view yet: keep what was drawn.
          this.decorations = this.decorations.map(update.changes);
          this.decoratedTo = decoratedTo;
        } else if (tree !== this.tree || update.viewportChanged) {
          this.tree = tree;
          this.decorations = build(update.view, tree);
          this.decoratedTo = viewport.to;
        }
      }
    },
    { decorations: (v) => v.decorations },
  );
  // A highlight style brings its own stylesheet; a class highlighter leaves the colours to the theme.
  const module = (style as Partial<HighlightStyle>).module;
  return [module ? EditorView.styleModule.of(module) : [], Prec.high(plugin)];
}
