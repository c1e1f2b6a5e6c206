// The line-number column. CodeMirror keeps its gutters in view when the text
// scrolls sideways by making them `position: sticky`; in WebKitGTK a sticky
// column as tall as the whole document is drawn again on every frame, which
// doubles the cost of each frame for as long as an editor is on the page
// (opening, typing, scrolling alike). At the left edge a column in the normal
// flow looks exactly the same, so the column is made sticky only while the
// text is scrolled sideways, where it matters.
import { EditorView, gutters, lineNumbers, ViewPlugin } from "@codemirror/view";
import type { Extension } from "@codemirror/state";

/** Set on the scroller while its text is scrolled sideways. */
export const SIDEWAYS_CLASS = "plumeta-scrolled-sideways";

const stickyWhileSideways = ViewPlugin.fromClass(
  class {
    private sideways = false;
    private readonly onScroll = () => this.follow();

    constructor(private readonly view: EditorView) {
      view.scrollDOM.addEventListener("scroll", this.onScroll, { passive: true });
      this.follow();
    }

    private follow(): void {
      const sideways = this.view.scrollDOM.scrollLeft !== 0;
      if (sideways === this.sideways) return;
      this.sideways = sideways;
      this.view.scrollDOM.classList.toggle(SIDEWAYS_CLASS, sideways);
    }

    destroy(): void {
      this.view.scrollDOM.removeEventListener("scroll", this.onScroll);
      this.view.scrollDOM.classList.remove(SIDEWAYS_CLASS);
    }
  },
);

const stickyRule = EditorView.baseTheme({
  [`.cm-scroller.${SIDEWAYS_CLASS} > .cm-gutters`]: { position: "sticky" },
});

/** Line numbers whose column stays in view when the text scrolls sideways. */
export function lineNumberColumn(): Extension {
  return [lineNumbers(), gutters({ fixed: false }), stickyWhileSideways, stickyRule];
}
