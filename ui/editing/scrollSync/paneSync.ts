// Scroll sync between a document's source editor and its preview. The pane
// the user last acted on (wheel, pointer, keys, touch) leads; a scroll of the
// other pane is the sync's own doing and is never followed back, so the two
// never chase each other. The leading pane's top line is kept as the anchor:
// when the preview's content changes height (a diagram drawn, an image
// loaded, a block re-rendered) or layout settles late, the following pane is
// brought beside the anchor again in the next frame.
import type { EditorView } from "@codemirror/view";
import type { ShownPreview } from "../../render/shownPreview";
import { lineAtOffset, offsetOfLine, type BlockBox, type PreviewLayout } from "./mapping";

export type Pane = "editor" | "preview";

/** The source line at the top of an editor's visible part, counted from 0, with its fraction. */
export function editorTopLine(view: EditorView): number {
  const scroller = view.scrollDOM;
  if (scroller.scrollTop <= 0) return 0;
  // How much of the document lies above the visible top.
  const height = scroller.getBoundingClientRect().top - view.documentTop;
  if (height <= 0) return 0;
  const block = view.lineBlockAtHeight(height);
  const line = view.state.doc.lineAt(block.from).number - 1;
  const share = block.height > 0 ? Math.min(1, Math.max(0, (height - block.top) / block.height)) : 0;
  return line + share;
}

/** Scrolls an editor so that `line` (with its fraction) is at the top of its visible part. */
export function scrollEditorToLine(view: EditorView, line: number): void {
  const scroller = view.scrollDOM;
  if (line <= 0) {
    scroller.scrollTop = 0;
    return;
  }
  const doc = view.state.doc;
  const whole = Math.min(Math.floor(line), doc.lines - 1);
  const block = view.lineBlockAt(doc.line(whole + 1).from);
  const height = block.top + Math.min(1, line - whole) * block.height;
  const documentInContent = view.documentTop - scroller.getBoundingClientRect().top + scroller.scrollTop;
  scroller.scrollTop = documentInContent + height;
}

/** The preview's blocks measured on the page, each at most once. */
export function measuredLayout(shown: ShownPreview, scroller: HTMLElement): PreviewLayout {
  const base = scroller.getBoundingClientRect().top - scroller.scrollTop;
  const boxes = new Map<number, BlockBox | null>();
  return {
    blocks: shown.rendering.lines,
    height: scroller.scrollHeight,
    box(block) {
      let box = boxes.get(block);
      if (box === undefined) {
        const element = shown.blockElement(block);
        const rect = element?.getBoundingClientRect();
        // Not on the page, or not laid out (hidden).
        box = rect === undefined || (rect.width === 0 && rect.height === 0) ? null : { top: rect.top - base, bottom: rect.bottom - base };
        boxes.set(block, box);
      }
      return box;
    },
  };
}

const atTop = (scroller: Element): boolean => scroller.scrollTop <= 0;
const atBottom = (scroller: Element): boolean =>
  scroller.scrollHeight > scroller.clientHeight && scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1;

export interface PaneSyncParts {
  editor(): EditorView | null;
  /** The preview's scrolling container. */
  previewScroller(): HTMLElement | null;
  shown(): ShownPreview | null;
  /** Whether the panes follow each other; read at every scroll. */
  enabled(): boolean;
  /** The source line at the top of the pane the user scrolled. */
  onTopLine(line: number): void;
}

export class PaneSync {
  private leader: Pane = "editor";
  /** The source line at the top of the leading pane. */
  private anchor = 0;
  private frame = 0;
  /** Whether the leading editor was last acted on with a key: its cursor's line is the reader's place. */
  private byKey = false;

  constructor(private readonly parts: PaneSyncParts) {}

  /**
   * The user acted on a pane: it leads from now on. `byKey`: with a key, so
   * that the editor's scrolling is its keeping the cursor in sight.
   */
  lead(pane: Pane, byKey = false): void {
    this.leader = pane;
    this.byKey = byKey && pane === "editor";
  }

  /** The top line as the reader's place, unless the editor scrolled to follow its cursor. */
  private publishTop(line: number): void {
    if (!this.byKey) this.parts.onTopLine(line);
  }

  /** A pane scrolled, by the user or by the sync. */
  scrolled(pane: Pane): void {
    const other = pane === "editor" ? this.previewReady() : this.parts.editor();
    // A pane alone on screen always leads.
    if (pane !== this.leader && other !== null) return;
    const line = pane === "editor" ? this.editorLine() : this.previewLine();
    if (line === null) return;
    this.anchor = line;
    this.publishTop(line);
    if (other !== null && this.parts.enabled()) {
      this.follow(pane);
      // Layout that settles later (the editor measuring lines it had only
      // estimated, a new zoom) is caught up with in the next frame.
      this.reanchor();
    }
  }

  /**
   * Places the preview at the editor's top line as the editor sees it once it
   * has measured its lines: lines scrolled into view for the first time, or
   * after a new font size, have only estimated heights until then.
   */
  private followMeasuredEditor(view: EditorView): void {
    view.requestMeasure({
      key: this,
      read: () => editorTopLine(view),
      write: (line) => {
        if (this.leader !== "editor" || !this.parts.enabled()) return;
        // The same top line: nothing scrolled (a keystroke, a picture that
        // loaded), so the reader is still where the cursor was put.
        const moved = Math.floor(line) !== Math.floor(this.anchor);
        this.anchor = line;
        if (moved) this.publishTop(line);
        this.placePreview();
      },
    });
  }

  /**
   * Once the frame's changes are laid out, brings the following pane beside
   * the leading one again. The leading pane is never moved: the user may be
   * scrolling it.
   */
  reanchor(): void {
    if (this.frame !== 0) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      const view = this.parts.editor();
      if (!this.parts.enabled() || view === null || this.previewReady() === null) return;
      if (this.leader === "editor") {
        this.placePreview();
        this.followMeasuredEditor(view);
        return;
      }
      const line = this.previewLine();
      if (line === null) return;
      this.anchor = line;
      this.follow("preview");
    });
  }

  /** Moves both panes' anchor to a line, as when the outline jumps there. */
  jumpedTo(line: number): void {
    this.leader = "editor";
    this.byKey = false;
    this.anchor = line;
  }

  dispose(): void {
    if (this.frame !== 0) cancelAnimationFrame(this.frame);
    this.frame = 0;
  }

  private previewReady(): HTMLElement | null {
    return this.parts.shown() !== null ? this.parts.previewScroller() : null;
  }

  private editorLine(): number | null {
    const view = this.parts.editor();
    return view === null ? null : editorTopLine(view);
  }

  private previewLine(): number | null {
    const scroller = this.parts.previewScroller();
    const shown = this.parts.shown();
    if (scroller === null || shown === null) return null;
    return atTop(scroller) ? 0 : lineAtOffset(measuredLayout(shown, scroller), scroller.scrollTop);
  }

  /** Brings the other pane beside the one that scrolled. */
  private follow(pane: Pane): void {
    const view = this.parts.editor();
    const scroller = this.previewReady();
    if (view === null || scroller === null) return;
    const from = pane === "editor" ? view.scrollDOM : scroller;
    if (pane === "editor") {
      if (atTop(from)) scroller.scrollTop = 0;
      else if (atBottom(from)) scroller.scrollTop = scroller.scrollHeight;
      else this.placePreview();
    } else {
      const editor = view.scrollDOM;
      if (atTop(from)) editor.scrollTop = 0;
      else if (atBottom(from)) editor.scrollTop = editor.scrollHeight;
      else scrollEditorToLine(view, this.anchor);
    }
  }

  /** Scrolls the preview so that the anchor line is at its top. */
  private placePreview(): void {
    const scroller = this.previewReady();
    const shown = this.parts.shown();
    const view = this.parts.editor();
    if (scroller === null || shown === null) return;
    if (this.leader === "editor" && view !== null && atBottom(view.scrollDOM)) {
      scroller.scrollTop = scroller.scrollHeight;
      return;
    }
    if (this.anchor <= 0) {
      scroller.scrollTop = 0;
      return;
    }
    const target = Math.round(offsetOfLine(measuredLayout(shown, scroller), this.anchor));
    if (Math.abs(scroller.scrollTop - target) >= 1) scroller.scrollTop = target;
  }
}
