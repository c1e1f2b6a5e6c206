import { describe, expect, it } from "vitest";
import {
  asFolder,
  baseName,
  displayName,
  folderOf,
  isUntitled,
  rootLabel,
  untitledPath,
  withMarkdownExtension,
} from "./paths";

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

  it.each<[string, string | null]>([
    ["/w/docs/a.md", "/w/docs/"],
    ["/a.md", "/"],
    ["C:\\Docs\\a.md", "C:\\Docs\\"],
    ["a.md", null],
    ["untitled://1-1", null],
  ])("folderOf(%j) is %j", (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });

  it.each<[string, string]>([
    ["/home/u/ws", "/home/u/ws/"],
    ["/home/u/ws/", "/home/u/ws/"],
    ["C:\\Users\\u", "C:\\Users\\u\\"],
  ])("asFolder(%j) is %j", (folder, expected) => {
    expect(asFolder(folder)).toBe(expected);
  });

  it.each<[string, string]>([
    ["/w/notas", "/w/notas.md"],
    ["/w/notas.txt", "/w/notas.txt"],
    ["/w/notas.md", "/w/notas.md"],
    ["/w/v1.2", "/w/v1.2"],
    ["/w/.bashrc", "/w/.bashrc.md"],
    ["/w.d/notas", "/w.d/notas.md"],
    ["C:\\w.d\\notas", "C:\\w.d\\notas.md"],
  ])("withMarkdownExtension(%j) is %j", (path, expected) => {
    expect(withMarkdownExtension(path)).toBe(expected);
  });
});
