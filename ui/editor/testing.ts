// Helpers for driving the editor in a DOM test environment without layout.
import { EditorView } from "@codemirror/view";

/** jsdom has no layout: give ranges and elements empty geometry so CodeMirror can measure. */
export function installLayoutShims(): void {
  const empty = () => ({ x: 0, y: 0, width: 0, height: 0, top: 0, left: 0, right: 0, bottom: 0, toJSON() {} });
  const rects = () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
  const proto = Range.prototype as unknown as Record<string, unknown>;
  if (!proto.getClientRects) proto.getClientRects = rects;
  if (!proto.getBoundingClientRect) proto.getBoundingClientRect = empty;
}

/** The CodeMirror view mounted inside a container. */
export function viewIn(container: HTMLElement): EditorView {
  const dom = container.querySelector<HTMLElement>(".cm-editor");
  const view = dom && EditorView.findFromDOM(dom);
  if (!view) throw new Error("no editor in container");
  return view;
}

/** Types text at the main selection as a user edit. */
export function typeText(view: EditorView, text: string): void {
  view.dispatch(view.state.replaceSelection(text), { userEvent: "input.type" });
}
