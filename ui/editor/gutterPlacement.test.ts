import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { EditorView } from "@codemirror/view";
import { lineNumberColumn } from "./gutterPlacement";
import { installLayoutShims } from "./testing";

beforeAll(installLayoutShims);

let views: EditorView[] = [];
afterEach(() => {
  for (const view of views) {
    view.dom.remove();
    view.destroy();
  }
  views = [];
});

function editor(): EditorView {
  const view = new EditorView({ doc: "una línea\n".repeat(50), extensions: [lineNumberColumn()], parent: document.body });
  views.push(view);
  return view;
}

function scrollSideways(view: EditorView, left: number): void {
  view.scrollDOM.scrollLeft = left;
  view.scrollDOM.dispatchEvent(new Event("scroll"));
}

const positionOfGutter = (view: EditorView) =>
  getComputedStyle(view.scrollDOM.querySelector<HTMLElement>(".cm-gutters")!).position;

describe("the line-number column", () => {
  it("shows the line numbers, in the normal flow while the text is at its left edge", () => {
    const view = editor();
    expect(view.dom.querySelector(".cm-lineNumbers")).not.toBeNull();
    expect(positionOfGutter(view)).not.toBe("sticky");
  });

  it.each([
    ["scrolled right", [40], "sticky"],
    ["scrolled right and back", [40, 0], "static"],
    ["scrolled right twice", [40, 80], "sticky"],
    ["scrolled back, then right again", [40, 0, 15], "sticky"],
    ["scrolled the other way (right-to-left text)", [-30], "sticky"],
  ])("stays in view while the text is scrolled sideways: %s", (_name, lefts, expected) => {
    const view = editor();
    for (const left of lefts) scrollSideways(view, left);
    const position = positionOfGutter(view);
    if (expected === "sticky") expect(position).toBe("sticky");
    else expect(position).not.toBe("sticky");
  });

  it("stops following the scroller once the editor is gone", () => {
    const view = editor();
    scrollSideways(view, 40);
    const scroller = view.scrollDOM;
    view.destroy();
    views = views.filter((v) => v !== view);
    expect(scroller.className).toBe("cm-scroller");
  });
});
