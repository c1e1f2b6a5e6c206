import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { publishReadingPosition } from "../editing/readingPosition";
import { OutlinePanel } from "./OutlinePanel";

const TEXT = "# Guía\n\nIntro.\n\n## Instalar\n\n```sh\n# no es título\n```\n\n## Usar\n\n> ### Nota\n";

function setup(contents = TEXT) {
  const onReveal = vi.fn();
  const view = render(
    <OutlinePanel doc={{ id: "doc-7", contents }} groupId="1" frontMatter="table" onReveal={onReveal} onClose={() => undefined} />,
  );
  return { onReveal, view };
}

const rows = () => screen.queryAllByRole("treeitem");
const current = () => screen.queryAllByRole("treeitem").find((row) => row.getAttribute("aria-current") === "location");

describe("the outline panel", () => {
  it("lists the document's headings as a tree, and says so when there are none", async () => {
    setup();
    await waitFor(() => expect(rows()).toHaveLength(4));
    expect(rows().map((row) => [row.getAttribute("aria-level"), row.textContent])).toEqual([
      ["1", "H1Guía"],
      ["2", "H2Instalar"],
      ["2", "H2Usar"],
      ["3", "H3Nota"],
    ]);
    render(<OutlinePanel doc={{ id: "doc-8", contents: "Solo texto." }} groupId="1" frontMatter="table" onReveal={vi.fn()} onClose={vi.fn()} />);
    await waitFor(() => expect(screen.getByText("Este documento no tiene títulos.")).toBeTruthy());
  });

  it("marks the heading of the reader's section, in the focused group's document only", async () => {
    setup();
    await waitFor(() => expect(rows()).toHaveLength(4));
    // [group, document, line, marked heading]
    const cases: Array<[string, string, number, string | undefined]> = [
      ["1", "doc-7", 5, "H2Instalar"],
      ["1", "doc-7", 0, "H1Guía"],
      ["1", "doc-7", 12, "H3Nota"],
      ["2", "doc-7", 0, "H3Nota"],
      ["1", "doc-other", 0, undefined],
    ];
    for (const [group, doc, line, marked] of cases) {
      act(() => publishReadingPosition(group, doc, line));
      expect(current()?.textContent, `${group} ${doc} ${line}`).toBe(marked);
    }
  });

  it("reveals a heading by click or from the keyboard, with where the preview shows it", async () => {
    const { onReveal } = setup();
    await waitFor(() => expect(rows()).toHaveLength(4));
    fireEvent.click(rows()[2]!);
    expect(onReveal).toHaveBeenLastCalledWith({ line: 10, block: 4, inBlock: 0 });
    rows()[0]!.focus();
    fireEvent.keyDown(rows()[0]!, { key: "End" });
    expect(document.activeElement).toBe(rows()[3]);
    fireEvent.keyDown(rows()[3]!, { key: "Enter" });
    expect(onReveal).toHaveBeenLastCalledWith({ line: 12, block: 5, inBlock: 0 });
  });
});

describe("folding the outline", () => {
  const FOLDS = "# Uno\n\n## A\n\n### A1\n\n## B\n\n# Dos\n\n## C\n";
  // The rows listed (role queries are slow on a busy machine).
  const listed = () => [...document.querySelectorAll<HTMLElement>(".outline__row:not([hidden])")];
  const shown = () => listed().map((row) => row.textContent);

  it("hides a heading's subheadings by its arrow or the Left key, and shows them again", async () => {
    setup(FOLDS);
    await waitFor(() => expect(listed()).toHaveLength(6));
    expect(listed().map((row) => row.getAttribute("aria-expanded"))).toEqual(["true", "true", null, null, "true", null]);
    fireEvent.click(listed()[1]!.querySelector(".outline__fold")!);
    expect(shown()).toEqual(["H1Uno", "H2A", "H2B", "H1Dos", "H2C"]);
    fireEvent.click(listed()[0]!.querySelector(".outline__fold")!);
    expect(shown()).toEqual(["H1Uno", "H1Dos", "H2C"]);
    // Shown again, the inner heading is still folded.
    listed()[0]!.focus();
    fireEvent.keyDown(listed()[0]!, { key: "ArrowRight" });
    expect(shown()).toEqual(["H1Uno", "H2A", "H2B", "H1Dos", "H2C"]);
    // The arrow keys walk the rows shown only; Left on a heading without subheadings does nothing.
    fireEvent.keyDown(listed()[0]!, { key: "ArrowDown" });
    fireEvent.keyDown(listed()[1]!, { key: "ArrowDown" });
    expect(document.activeElement?.textContent).toBe("H2B");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowLeft" });
    expect(shown()).toHaveLength(5);
  });

  it("marks the folded heading while the reader is in a section it hides", async () => {
    setup(FOLDS);
    await waitFor(() => expect(listed()).toHaveLength(6));
    fireEvent.click(listed()[0]!.querySelector(".outline__fold")!);
    act(() => publishReadingPosition("1", "doc-7", 4));
    expect(current()?.textContent).toBe("H1Uno");
    fireEvent.click(listed()[0]!.querySelector(".outline__fold")!);
    expect(current()?.textContent).toBe("H3A1");
  });

  it("a click on the arrow folds without moving the editor", async () => {
    const { onReveal } = setup(FOLDS);
    await waitFor(() => expect(listed()).toHaveLength(6));
    fireEvent.click(listed()[0]!.querySelector(".outline__fold")!);
    expect(onReveal).not.toHaveBeenCalled();
  });
});
