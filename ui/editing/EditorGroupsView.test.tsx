import { beforeAll, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { EditorGroupsView, type EditorGroupsViewProps } from "./EditorGroupsView";
import { createViewHandleRegistry } from "./viewHandles";
import { installResizeObserverShim } from "./testing";
import { installLayoutShims, typeText, viewIn } from "../editor/testing";
import type { Document } from "../documents/store";
import type { EditorGroup, ViewMode } from "../groups/groups";

beforeAll(() => {
  installLayoutShims();
  installResizeObserverShim();
});

const doc = (id: string, contents: string, viewState: Document["viewState"] = {}): Document => ({
  id,
  path: `/r/${id}.md`,
  name: `${id}.md`,
  contents,
  dirty: false,
  viewState,
});
const group = (id: "1" | "2", docIds: string[], activeDocId: string | null, mode: ViewMode = "split"): EditorGroup => ({
  id,
  docIds,
  activeDocId,
  mode,
});

function props(over: Partial<EditorGroupsViewProps>): EditorGroupsViewProps {
  return {
    groups: [group("1", [], null)],
    focusedGroupId: "1",
    docs: [],
    theme: "dark",
    editorConfig: { fontSize: 14, tabWidth: 2, lineNumbers: true, wordWrap: true, spellcheck: false },
    zoom: 100,
    renderPreview: (d) => <p className="fake-preview">{d.contents}</p>,
    onModeChange: vi.fn(),
    onFocus: vi.fn(),
    onCloseGroup: vi.fn(),
    onContents: vi.fn(),
    onViewState: vi.fn(),
    handles: createViewHandleRegistry(),
    ...over,
  };
}

/** The share of the panel before the named divider, in percent. */
const shareBefore = (name: string) => Number(screen.getByRole("separator", { name }).getAttribute("aria-valuenow"));
const editorShare = (_container: HTMLElement) => shareBefore("Redimensionar paneles");

describe("EditorGroupsView", { timeout: 60000 }, () => {
  it("shows the empty states: the only group, and a free group beside another", () => {
    const { rerender } = render(<EditorGroupsView {...props({})} />);
    expect(screen.getByRole("heading", { name: "Ningún documento abierto" })).toBeTruthy();
    expect(screen.getByText("Abre un archivo con Ctrl+O o crea uno nuevo con Ctrl+N.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Cerrar grupo" })).toBeNull();

    const a = doc("a", "# A");
    rerender(<EditorGroupsView {...props({ docs: [a], groups: [group("1", ["a"], "a"), group("2", [], null)], focusedGroupId: "2" })} />);
    const second = screen.getByRole("region", { name: "Grupo de edición 2" });
    expect(second.hasAttribute("data-focused")).toBe(true);
    expect(within(second).getByText("Este editor está libre")).toBeTruthy();
    expect(within(second).getByText("Ctrl+D divide el área en dos editores.")).toBeTruthy();
    expect(screen.getAllByRole("button", { name: "Cerrar grupo" })).toHaveLength(2);
    expect(shareBefore("Redimensionar grupos")).toBe(50);
  });

  it("remembers the split per document across tab switches", async () => {
    const a = doc("a", "# A", { splitLayout: { editor: 30, preview: 70 } });
    const b = doc("b", "# B");
    const p = props({ docs: [a, b] });
    const { container, rerender } = render(<EditorGroupsView {...p} groups={[group("1", ["a", "b"], "a")]} />);
    await screen.findByLabelText("Editor de Markdown", { selector: "section" }, { timeout: 30000 });
    expect(editorShare(container)).toBe(30);

    rerender(<EditorGroupsView {...p} groups={[group("1", ["a", "b"], "b")]} />);
    await screen.findByText("# B", { selector: ".fake-preview" });
    expect(editorShare(container)).toBe(50);

    rerender(<EditorGroupsView {...p} groups={[group("1", ["a", "b"], "a")]} />);
    await screen.findByText("# A", { selector: ".fake-preview" });
    expect(editorShare(container)).toBe(30);
    // Showing a stored or default division is not a change of it.
    expect(p.onViewState).not.toHaveBeenCalled();
  });

  it("formats through the focused group's handle only where an editor is shown, and drops the handle with the view", async () => {
    const a = doc("a", "hola");
    const p = props({ docs: [a] });
    const { container, rerender } = render(<EditorGroupsView {...p} groups={[group("1", ["a"], "a", "preview")]} />);
    await screen.findByText("hola", { selector: ".fake-preview" }, { timeout: 30000 });
    const toolbarButtons = container.querySelectorAll<HTMLButtonElement>("button[data-tool]");
    expect(toolbarButtons.length).toBeGreaterThan(0);
    expect([...toolbarButtons].every((button) => button.getAttribute("aria-disabled") === "true")).toBe(true);
    act(() => p.handles.get("1")?.applyFormat("bold"));
    expect(p.onContents).not.toHaveBeenCalled();

    rerender(<EditorGroupsView {...p} groups={[group("1", ["a"], "a", "split")]} />);
    await screen.findByLabelText("Editor de Markdown", { selector: "section" }, { timeout: 30000 });
    const view = viewIn(container);
    act(() => view.dispatch({ selection: { anchor: 0, head: 4 } }));
    act(() => p.handles.get("1")?.applyFormat("bold"));
    expect(view.state.doc.toString()).toBe("**hola**");
    expect(p.onContents).toHaveBeenLastCalledWith("a", "**hola**");

    rerender(<EditorGroupsView {...p} groups={[group("1", [], null, "split")]} />);
    expect(p.handles.get("1")).toBeNull();
  });

  it("typing into a group that is not the focused one focuses it", async () => {
    const a = doc("a", "hola");
    const p = props({ docs: [a], groups: [group("1", ["a"], "a", "editor"), group("2", [], null, "editor")], focusedGroupId: "2" });
    const { container } = render(<EditorGroupsView {...p} />);
    await screen.findByLabelText("Editor de Markdown", { selector: "section" }, { timeout: 30000 });
    expect(p.onFocus).not.toHaveBeenCalled();
    act(() => typeText(viewIn(container), "¡"));
    expect(p.onFocus).toHaveBeenCalledWith("1");
    expect(p.onContents).toHaveBeenLastCalledWith("a", "¡hola");
  });

  it("shows a document that has just opened in the editor first, its preview a moment later", async () => {
    const a = doc("a", "# A");
    const { container } = render(<EditorGroupsView {...props({ docs: [a], groups: [group("1", ["a"], "a", "split")] })} />);
    await screen.findByLabelText("Editor de Markdown", { selector: "section" }, { timeout: 30000 });
    expect(viewIn(container).state.doc.toString()).toBe("# A");
    expect(container.querySelector(".preview-pane")).not.toBeNull();
    expect(container.querySelector(".fake-preview")).toBeNull();
    await screen.findByText("# A", { selector: ".fake-preview" });
  });

  it("carries the zoom level on the preview container only when it is not 100", async () => {
    const a = doc("a", "z");
    const p = props({ docs: [a], groups: [group("1", ["a"], "a", "preview")] });
    const { container, rerender } = render(<EditorGroupsView {...p} />);
    await screen.findByText("z", { selector: ".fake-preview" }, { timeout: 30000 });
    const scroll = () => container.querySelector(".preview-pane__scroll")!;
    expect(scroll().hasAttribute("data-zoom")).toBe(false);
    rerender(<EditorGroupsView {...p} zoom={125} />);
    expect(scroll().getAttribute("data-zoom")).toBe("125");
  });
});
