import { describe, expect, it } from "vitest";
import { baseName, displayName, isUntitled, rootLabel, untitledPath } from "./paths";

describe("path helpers", () => {
  it.each<[string, string]>([
    ["C:\\Docs\\a.md", "a.md"],
    ["/home/u/notes/", "notes"],
    ["", ""],
    ["///", "///"],
    ["\\\\", "\\\\"],
    ["a.md", "a.md"],
    ["/mixed\\sep/b.md", "b.md"],
    ["untitled://1700000000000-3", "1700000000000-3"],
  ])("baseName(%j) is %j", (path, expected) => {
    expect(baseName(path)).toBe(expected);
  });

  it.each<[string, boolean, string]>([
    ["untitled://1700000000000-1", true, "Sin título.md"],
    ["untitled://", true, "Sin título.md"],
    ["/home/u/untitled://x.md", false, "x.md"],
    ["Untitled://1-1", false, "1-1"],
    ["/docs/readme.md", false, "readme.md"],
  ])("%j: untitled %s, shown as %j", (path, untitled, shown) => {
    expect(isUntitled(path)).toBe(untitled);
    expect(displayName(path)).toBe(shown);
  });

  it.each<[string | null, string]>([
    ["/home/u/proyecto", "proyecto"],
    ["C:\\Users\\u\\notas\\", "notas"],
    [null, "Sin carpeta raíz"],
    ["", "Sin carpeta raíz"],
  ])("rootLabel(%j) is %j", (root, expected) => {
    expect(rootLabel(root)).toBe(expected);
  });

  it("untitled paths made in the same millisecond differ", () => {
    const now = 1_700_000_000_000;
    const first = untitledPath(now);
    const second = untitledPath(now);
    expect(first).not.toBe(second);
    for (const path of [first, second]) {
      expect(path).toMatch(/^untitled:\/\/1700000000000-\d+$/);
      expect(displayName(path)).toBe("Sin título.md");
    }
  });
});
