import { describe, expect, it } from "vitest";
import {
  NO_RESULTS,
  applySearchEvent,
  highlightPieces,
  relativePath,
  started,
  summaryText,
  type SearchEvent,
  type SearchFile,
} from "./searchResults";

const file = (path: string, lines: number[]): SearchFile => ({
  path,
  count: lines.length,
  lines: lines.map((line) => ({ line, text: "aguja", ranges: [[0, 5]] })),
});

describe("applySearchEvent", () => {
  it("gathers the files of its search in the order they came, and ends with the last event", () => {
    let results = started("s2", "aguja");
    const events: SearchEvent[] = [
      { id: "s2", done: false, files: [file("/r/a.md", [1, 4])] },
      { id: "s1", done: false, files: [file("/r/viejo.md", [1])] },
      { id: "s2", done: false, files: [file("/r/b.md", [2])] },
      { id: "s1", done: true, files: [] },
    ];
    for (const event of events) results = applySearchEvent(results, event);
    expect(results.files.map((f) => f.path)).toEqual(["/r/a.md", "/r/b.md"]);
    expect(results.matched).toBe(3);
    expect(results.done).toBe(false);
    expect(summaryText(results)).toBe("Buscando… 3 resultados en 2 archivos");
    results = applySearchEvent(results, { id: "s2", done: true, files: [], truncated: false });
    expect(results.done).toBe(true);
    expect(summaryText(results)).toBe("3 resultados en 2 archivos");
    // Nothing changes once it has ended.
    expect(applySearchEvent(results, { id: "s2", done: false, files: [file("/r/c.md", [1])] })).toBe(results);
  });

  it("keeps the same object for another search's event, and before any search", () => {
    const results = started("s3", "x");
    expect(applySearchEvent(results, { id: "s2", done: true, files: [] })).toBe(results);
    expect(applySearchEvent(NO_RESULTS, { id: "s2", done: false, files: [file("/a", [1])] })).toBe(NO_RESULTS);
  });

  it.each<[string, ReturnType<typeof started>, string]>([
    ["nothing found", { ...started("s1", "hilo"), done: true }, "Sin resultados para «hilo»"],
    ["searching", started("s1", "hilo"), "Buscando…"],
    ["one match", { ...started("s1", "hilo"), done: true, files: [file("/a", [1])], matched: 1 }, "1 resultado en 1 archivo"],
    [
      "stopped at the limit",
      { ...started("s1", "a"), done: true, truncated: true, files: [file("/a", [1, 2])], matched: 2 },
      "2 resultados en 1 archivo (la búsqueda se detuvo en 2; afina la consulta)",
    ],
    ["a failure", { ...started("s1", "a"), done: true, error: "Error al buscar: x" }, "Error al buscar: x"],
  ])("summary: %s", (_name, results, text) => {
    expect(summaryText(results)).toBe(text);
  });
});

describe("highlightPieces", () => {
  it.each<[string, string, [number, number][], [string, boolean][]]>([
    ["one match inside", "una aguja aquí", [[4, 9]], [["una ", false], ["aguja", true], [" aquí", false]]],
    ["matches at both ends", "ab x ab", [[5, 7], [0, 2]], [["ab", true], [" x ", false], ["ab", true]]],
    ["a range past the end is cut", "abc", [[1, 10]], [["a", false], ["bc", true]]],
    ["overlapping ranges do not repeat text", "aaaa", [[0, 3], [1, 4]], [["aaa", true], ["a", true]]],
    ["no ranges", "abc", [], [["abc", false]]],
  ])("%s", (_name, text, ranges, pieces) => {
    expect(highlightPieces(text, ranges).map((p) => [p.text, p.match])).toEqual(pieces);
  });
});

it.each([
  ["/r/notas/a.md", "/r", "notas/a.md"],
  ["/r/notas/a.md", "/r/", "notas/a.md"],
  ["/otra/a.md", "/r", "/otra/a.md"],
  ["C:\\r\\a.md", "C:\\r", "a.md"],
  ["/r/a.md", null, "/r/a.md"],
])("relativePath(%j, %j) is %j", (path, root, shown) => {
  expect(relativePath(path, root)).toBe(shown);
});
