import { describe, expect, it } from "vitest";
import { renderHook } from "@testing-library/react";
import { paletteDocs, paletteFiles, usePaletteDocs } from "./paletteInputs";
import { untitledPath } from "../documents/paths";

describe("paletteDocs", () => {
  it("names untitled documents 'Sin título.md' and gives them no path", () => {
    const untitled = untitledPath();
    expect(
      paletteDocs([
        { id: "doc-1", path: untitled },
        { id: "doc-2", path: "C:\\Notas\\guia.md" },
        { id: "doc-3", path: "/home/ana/Notas/plan.md" },
      ]),
    ).toEqual([
      { id: "doc-1", name: "Sin título.md", path: "" },
      { id: "doc-2", name: "guia.md", path: "C:\\Notas\\guia.md" },
      { id: "doc-3", name: "plan.md", path: "/home/ana/Notas/plan.md" },
    ]);
  });

  it("keeps the same list while only the contents change", () => {
    const { result, rerender } = renderHook(({ docs }) => usePaletteDocs(docs), {
      initialProps: { docs: [{ id: "doc-1", path: "/a.md", contents: "x" }] },
    });
    const first = result.current;
    rerender({ docs: [{ id: "doc-1", path: "/a.md", contents: "xy" }] });
    expect(result.current).toBe(first);
    rerender({ docs: [{ id: "doc-1", path: "/b.md", contents: "xy" }] });
    expect(result.current).not.toBe(first);
    expect(result.current).toEqual([{ id: "doc-1", name: "b.md", path: "/b.md" }]);
  });
});

describe("paletteFiles", () => {
  it("lists the files depth first and leaves the folders out", () => {
    const tree = [
      {
        path: "/r/a",
        isDir: true,
        children: [
          { path: "/r/a/x.md", isDir: false },
          { path: "/r/a/vacia", isDir: true, children: [] },
          { path: "/r/a/b", isDir: true, children: [{ path: "/r/a/b/y.md", isDir: false }] },
        ],
      },
      { path: "/r/LEEME.md", isDir: false, children: [] },
    ];
    expect(paletteFiles(tree)).toEqual(["/r/a/x.md", "/r/a/b/y.md", "/r/LEEME.md"]);
    expect(paletteFiles([])).toEqual([]);
  });
});
