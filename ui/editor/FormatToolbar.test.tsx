import { afterEach, beforeAll, describe, expect, it, test, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { FormatToolbar } from "./FormatToolbar";
import { EditorPane } from "./EditorPane";
import { installLayoutShims, viewIn } from "./testing";
import { formatByteSize } from "./textMeasures";
import { useState } from "react";

beforeAll(installLayoutShims);

const order = ["bold", "italic", "strike", "h2", "link", "code", "list", "task", "table", "mermaid"];

function toolButtons(): HTMLButtonElement[] {
  return Array.from(document.querySelectorAll<HTMLButtonElement>("button[data-tool]"));
}

describe("FormatToolbar", () => {
  afterEach(() => {
    delete (HTMLElement.prototype as unknown as Record<string, unknown>).focusGroup;
  });

  it("holds the three labelled groups with their tools in order", () => {
    render(<FormatToolbar onFormat={() => {}} />);
    const bar = screen.getByRole("toolbar", { name: "Formato de Markdown" });
    expect(bar.getAttribute("focusgroup")).toBe("toolbar wrap");
    expect(bar.hasAttribute("aria-disabled")).toBe(false);
    const groups = within(bar).getAllByRole("group");
    expect(groups.map((g) => g.getAttribute("aria-label"))).toEqual(["Énfasis", "Bloques en línea", "Estructura"]);
    expect(within(bar).getAllByRole("separator")).toHaveLength(2);
    expect(toolButtons().map((b) => b.dataset.tool)).toEqual(order);
    expect(toolButtons().map((b) => b.title)).toEqual([
      "Negrita (Ctrl+B)",
      "Cursiva (Ctrl+I)",
      "Tachado",
      "Título H2",
      "Enlace",
      "Código en línea",
      "Lista",
      "Lista de tareas",
      "Tabla",
      "Diagrama Mermaid",
    ]);
    expect(screen.getByRole("button", { name: "Lista de tareas" }).textContent).toBe("☑");
  });

  it("calls onFormat with the clicked kind", () => {
    const onFormat = vi.fn();
    render(<FormatToolbar onFormat={onFormat} />);
    for (const button of toolButtons()) fireEvent.click(button);
    expect(onFormat.mock.calls.map((c) => c[0])).toEqual(order);
  });

  it("ignores clicks while disabled but keeps the buttons focusable", () => {
    const onFormat = vi.fn();
    render(<FormatToolbar onFormat={onFormat} disabled />);
    expect(screen.getByRole("toolbar").getAttribute("aria-disabled")).toBe("true");
    for (const button of toolButtons()) {
      expect(button.getAttribute("aria-disabled")).toBe("true");
      expect(button.disabled).toBe(false);
      fireEvent.click(button);
    }
    expect(onFormat).not.toHaveBeenCalled();
  });

  test.each([
    ["ltr", "ArrowRight", 0, 1],
    ["ltr", "ArrowLeft", 0, 9],
    ["ltr", "ArrowRight", 9, 0],
    ["ltr", "End", 2, 9],
    ["ltr", "Home", 5, 0],
    ["rtl", "ArrowRight", 1, 0],
    ["rtl", "ArrowLeft", 9, 0],
  ])("in %s, %s from button %d moves to button %d", (dir, key, from, to) => {
    render(
      <div dir={dir} style={{ direction: dir as "ltr" | "rtl" }}>
        <FormatToolbar onFormat={() => {}} />
      </div>,
    );
    const buttons = toolButtons();
    buttons[from]!.focus();
    const event = fireEvent.keyDown(buttons[from]!, { key });
    expect(event).toBe(false); // default action prevented
    expect(document.activeElement).toBe(buttons[to]);
    expect(buttons.map((b) => b.tabIndex)).toEqual(buttons.map((_, i) => (i === to ? 0 : -1)));
  });

  it("keeps one button in the tab order, the first at first, and leaves other keys alone", () => {
    render(<FormatToolbar onFormat={() => {}} />);
    const buttons = toolButtons();
    expect(buttons.map((b) => b.tabIndex)).toEqual(buttons.map((_, i) => (i === 0 ? 0 : -1)));
    act(() => buttons[4]!.focus());
    expect(fireEvent.keyDown(buttons[4]!, { key: "a" })).toBe(true);
    expect(document.activeElement).toBe(buttons[4]);
    expect(buttons[4]!.tabIndex).toBe(0);
  });

  it("leaves arrow keys to the web view when it supports focusgroup itself", () => {
    Object.defineProperty(HTMLElement.prototype, "focusGroup", { value: "", configurable: true });
    render(<FormatToolbar onFormat={() => {}} />);
    const buttons = toolButtons();
    expect(buttons.every((b) => !b.hasAttribute("tabindex"))).toBe(true);
    buttons[0]!.focus();
    expect(fireEvent.keyDown(buttons[0]!, { key: "ArrowRight" })).toBe(true);
    expect(document.activeElement).toBe(buttons[0]);
  });
});

describe("EditorPane", () => {
  const config = { fontSize: 12, tabWidth: 2, lineNumbers: true, wordWrap: false, spellcheck: false };

  it("shows its header with the UTF-8 size of the current text", () => {
    const props = { theme: "dark" as const, editorConfig: config, onContents: () => {}, onViewState: () => {} };
    const { rerender } = render(<EditorPane {...props} doc={{ id: "doc-1", contents: "ñ".repeat(511) + "a" }} />);
    const pane = document.querySelector('section[data-pane="editor"]')!;
    expect(pane.getAttribute("aria-label")).toBe("Editor de Markdown");
    expect(pane.textContent).toContain("FUENTE / MARKDOWN");
    expect(pane.textContent).toContain("UTF-8 · 1023 B");
    expect(pane.querySelector('[aria-hidden="true"]')?.textContent).toBe("●");
    rerender(<EditorPane {...props} doc={{ id: "doc-1", contents: "ñ".repeat(512) }} />);
    expect(pane.textContent).toContain("UTF-8 · 1.0 KB");
  });

  it("follows typing through the store round trip", () => {
    function Holder() {
      const [contents, setContents] = useState("a".repeat(1020) + "😀");
      return (
        <EditorPane
          doc={{ id: "doc-1", contents }}
          theme="light"
          editorConfig={config}
          onContents={(_id, text) => setContents(text)}
          onViewState={() => {}}
        />
      );
    }
    const { container } = render(<Holder />);
    const header = () => container.querySelector(".plumeta-editor-pane__size")!.textContent;
    expect(header()).toBe("UTF-8 · 1.0 KB");
    const view = viewIn(container);
    act(() => view.dispatch({ changes: { from: 1021, to: 1022 } })); // cuts the emoji's pair
    expect(header()).toBe("UTF-8 · 1023 B");
    act(() => view.dispatch({ changes: { from: 0, insert: "ñ" } }));
    expect(header()).toBe(`UTF-8 · ${formatByteSize(view.state.doc.toString())}`);
    expect(header()).toBe("UTF-8 · 1.0 KB");
  });
});
