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
