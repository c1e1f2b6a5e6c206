import { describe, expect, it } from "vitest";
import { breadcrumbsFor } from "./breadcrumbs";

describe("breadcrumbsFor", () => {
  it.each([
    ["file at the top of the root, '/'", "/home/u/notas/a.md", "/home/u/notas", { rootName: "notas", folders: [], fileName: "a.md" }],
    ["file at the top of the root, '\\'", "C:\\Docs\\a.md", "C:\\Docs", { rootName: "Docs", folders: [], fileName: "a.md" }],
    ["two folders down, '/'", "/r/x/y/b.md", "/r", { rootName: "r", folders: ["x", "y"], fileName: "b.md" }],
    ["two folders down, '\\'", "C:\\r\\x\\y\\b.md", "C:\\r", { rootName: "r", folders: ["x", "y"], fileName: "b.md" }],
    ["mixed separators and empty pieces", "/r//x\\y/b.md", "/r", { rootName: "r", folders: ["x", "y"], fileName: "b.md" }],
    ["outside the root", "/otra/c.md", "/r", { folders: [], fileName: "c.md" }],
    ["a sibling folder sharing the root's prefix", "/raiz2/c.md", "/raiz", { folders: [], fileName: "c.md" }],
    ["the root itself as the path", "/r", "/r", { folders: [], fileName: "r" }],
    ["no root", "/r/x/a.md", null, { folders: [], fileName: "a.md" }],
    ["untitled", "untitled://1-1", "/r", { folders: [], fileName: "Sin título.md" }],
  ])("%s", (_case, path, root, expected) => {
    expect(breadcrumbsFor(path, root)).toEqual(expected);
  });
});
