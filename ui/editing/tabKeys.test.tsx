import { describe, expect, it } from "vitest";
import { fireEvent, render } from "@testing-library/react";
import { TabStrip } from "./TabStrip";
import type { TabSection } from "./tabSections";

const section = (groupId: string, ids: string[], activeDocId: string): TabSection => ({
  groupId,
  activeDocId,
  docs: ids.map((id) => ({ id, name: `${id}.md`, dirty: false })),
});

function strip(sections: TabSection[]) {
  const noop = () => {};
  return render(<TabStrip sections={sections} focusedGroupId="1" onSelectTab={noop} onFocusGroup={noop} onClose={noop} />);
}

const tabbable = (container: HTMLElement) =>
  [...container.querySelectorAll<HTMLElement>("button")].filter((b) => b.tabIndex === 0).map((b) => b.title);

describe("the tab strip from the keyboard", () => {
  it("offers only each group's shown tab and its close button to the Tab key", () => {
    const { container } = strip([section("1", ["a", "b", "c", "d"], "c"), section("2", ["e", "f"], "e")]);
    expect(tabbable(container)).toEqual(["c.md", "Cerrar c.md en el grupo 1", "e.md", "Cerrar e.md en el grupo 2"]);
  });

  it("moves between the tabs of one group with the arrow keys, Home and End", () => {
    const { container } = strip([section("1", ["a", "b", "c"], "b"), section("2", ["e"], "e")]);
    const tab = (name: string) => [...container.querySelectorAll<HTMLElement>(".tab__main")].find((b) => b.title === name)!;
    tab("b.md").focus();
    const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
    press("ArrowRight");
    expect(document.activeElement).toBe(tab("c.md"));
    press("ArrowRight"); // the last tab of its group stays
    expect(document.activeElement).toBe(tab("c.md"));
    press("Home");
    expect(document.activeElement).toBe(tab("a.md"));
    press("End");
    press("ArrowLeft");
    expect(document.activeElement).toBe(tab("b.md"));
  });

  it("scrolls the shown tab of a narrow group into view", () => {
    const { container, rerender } = strip([section("1", ["a", "b", "c", "d"], "a")]);
    const box = container.querySelector<HTMLElement>(".tab-strip__section")!;
    // A section 150px wide holding four tabs of 100px.
    Object.defineProperty(box, "clientWidth", { configurable: true, value: 150 });
    container.querySelectorAll<HTMLElement>(".tab").forEach((tab, i) => {
      Object.defineProperty(tab, "offsetLeft", { configurable: true, value: i * 100 });
      Object.defineProperty(tab, "offsetWidth", { configurable: true, value: 100 });
    });
    const noop = () => {};
    const show = (id: string) =>
      rerender(
        <TabStrip sections={[section("1", ["a", "b", "c", "d"], id)]} focusedGroupId="1" onSelectTab={noop} onFocusGroup={noop} onClose={noop} />,
      );
    show("d");
    expect(box.scrollLeft).toBe(250);
    show("b");
    expect(box.scrollLeft).toBe(100);
  });
});
