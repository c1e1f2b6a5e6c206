import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { TabStrip, type TabNote } from "./TabStrip";
import { tabSectionsFor, type TabSection } from "./tabSections";
import type { Document } from "../documents/store";
import type { EditorGroup } from "../groups/groups";

const doc = (id: string, path: string, dirty = false): Document => ({ id, path, name: path, contents: "", dirty, viewState: {} });
const group = (id: "1" | "2", docIds: string[], activeDocId: string | null): EditorGroup => ({ id, docIds, activeDocId, mode: "split" });

function renderStrip(sections: TabSection[], focusedGroupId = "1", notes?: ReadonlyMap<string, TabNote>) {
  const calls = { select: vi.fn(), focus: vi.fn(), close: vi.fn() };
  const order: string[] = [];
  calls.select.mockImplementation(() => order.push("select"));
  calls.focus.mockImplementation(() => order.push("focus"));
  render(
    <TabStrip sections={sections} focusedGroupId={focusedGroupId} onSelectTab={calls.select} onFocusGroup={calls.focus} onClose={calls.close} notes={notes} />,
  );
  return { calls, order };
}

describe("tabSectionsFor", () => {
  it("gives one section per group in order, with display names and dirty marks, skipping documents the store lost", () => {
    const docs = [doc("doc-1", "/r/a.md", true), doc("doc-2", "untitled://1-1")];
    expect(tabSectionsFor([group("2", ["doc-2", "doc-9"], "doc-2"), group("1", ["doc-1", "doc-2"], "doc-1")], docs)).toEqual([
      { groupId: "2", activeDocId: "doc-2", docs: [{ id: "doc-2", name: "Sin título.md", dirty: false }] },
      {
        groupId: "1",
        activeDocId: "doc-1",
        docs: [
          { id: "doc-1", name: "a.md", dirty: true },
          { id: "doc-2", name: "Sin título.md", dirty: false },
        ],
      },
    ]);
  });
});

describe("TabStrip", { timeout: 30000 }, () => {
  const docs = [doc("doc-1", "/r/a.md", true), doc("doc-2", "/r/b.md")];

  it("names close buttons with the group number only when there are two sections", () => {
    renderStrip(tabSectionsFor([group("1", ["doc-1"], "doc-1")], docs));
    expect(screen.getByRole("button", { name: "Cerrar a.md" })).toBeTruthy();
  });

  it("shows the dirty dot in every group holding the document, marks the shown tab, and numbers the sections by position", () => {
    renderStrip(tabSectionsFor([group("2", ["doc-1", "doc-2"], "doc-2"), group("1", ["doc-1"], "doc-1")], docs), "2");
    const first = screen.getByRole("group", { name: "Pestañas del grupo 1" });
    const second = screen.getByRole("group", { name: "Pestañas del grupo 2" });
    expect(first.getAttribute("data-group")).toBe("2");
    expect(first.hasAttribute("data-focused")).toBe(true);
    expect(second.hasAttribute("data-focused")).toBe(false);
    for (const section of [first, second]) {
      expect(within(section).getByRole("button", { name: /^a\.md/ }).textContent).toContain("Cambios sin guardar");
    }
    expect(within(first).getByRole("button", { name: "b.md" }).getAttribute("aria-current")).toBe("page");
    expect(within(first).getByRole("button", { name: /^a\.md/ }).getAttribute("aria-current")).toBeNull();
    expect(within(first).getByRole("button", { name: "b.md" }).textContent).not.toContain("Cambios sin guardar");
    expect(within(second).getByRole("button", { name: "Cerrar a.md en el grupo 2" })).toBeTruthy();
  });

  it("sends a chosen tab as focus then select, and a close with the document only", () => {
    const { calls, order } = renderStrip(tabSectionsFor([group("1", ["doc-1"], "doc-1"), group("2", ["doc-1", "doc-2"], "doc-1")], docs));
    const second = screen.getByRole("group", { name: "Pestañas del grupo 2" });
    fireEvent.click(within(second).getByRole("button", { name: "b.md" }));
    expect(calls.select).toHaveBeenCalledWith("2", "doc-2");
    expect(order.slice(-2)).toEqual(["focus", "select"]);
    fireEvent.click(within(second).getByRole("button", { name: "Cerrar a.md en el grupo 2" }));
    expect(calls.close).toHaveBeenCalledWith("doc-1");
  });

  it.each([
    { note: { kind: "changed", text: "Cambió en el disco" } as TabNote },
    { note: { kind: "gone", text: "Eliminado en el disco" } as TabNote },
  ])("tells of a file that is $note.text in every group holding it, and of no other", ({ note }) => {
    renderStrip(tabSectionsFor([group("1", ["doc-1", "doc-2"], "doc-1"), group("2", ["doc-1"], "doc-1")], docs), "1", new Map([["doc-1", note]]));
    for (const name of ["Pestañas del grupo 1", "Pestañas del grupo 2"]) {
      const tab = within(screen.getByRole("group", { name })).getByRole("button", { name: new RegExp(`^a\\.md.*${note.text}`) });
      expect(tab.getAttribute("title")).toBe(`a.md · ${note.text}`);
      expect(tab.closest(".tab")?.getAttribute("data-disk")).toBe(note.kind);
    }
    const other = screen.getByRole("button", { name: "b.md" });
    expect(other.getAttribute("title")).toBe("b.md");
    expect(other.closest(".tab")?.hasAttribute("data-disk")).toBe(false);
  });

  it("offers an empty section's button, which focuses its group", () => {
    const { calls } = renderStrip(tabSectionsFor([group("1", ["doc-1"], "doc-1"), group("2", [], null)], docs));
    const empty = screen.getByRole("button", { name: "Vacío · Ctrl+O abre aquí" });
    expect(empty.getAttribute("title")).toBe("Ctrl+O abre el próximo documento en este grupo");
    fireEvent.click(empty);
    expect(calls.focus).toHaveBeenLastCalledWith("2");
  });
});
