import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { TreeNode } from "../host";
import { ExplorerTree } from "./ExplorerTree";
import { treeKeyOutcome, visibleRows } from "./treeRows";

const f = (path: string): TreeNode => ({ name: path.split("/").pop()!, path, isDir: false, children: [] });
const d = (path: string, children: TreeNode[]): TreeNode => ({ name: path.split("/").pop()!, path, isDir: true, children });

// a/ (x.md, b/ (y.md)), z.md; b collapsed
const sample: TreeNode[] = [d("/w/a", [f("/w/a/x.md"), d("/w/a/b", [f("/w/a/b/y.md")])]), f("/w/z.md")];
const rows = visibleRows(sample, new Set(["/w/a/b"]));
const at = (path: string) => rows.findIndex((r) => r.node.path === path);

describe("treeKeyOutcome", () => {
  it.each([
    ["Down from the first row", "/w/a", "ArrowDown", { kind: "move", index: 1 }],
    ["Down from the last row", "/w/z.md", "ArrowDown", null],
    ["Up from the first row", "/w/a", "ArrowUp", null],
    ["Up", "/w/a/x.md", "ArrowUp", { kind: "move", index: 0 }],
    ["Home", "/w/z.md", "Home", { kind: "move", index: 0 }],
    ["End", "/w/a", "End", { kind: "move", index: 3 }],
    ["Right on an open folder goes to its first child", "/w/a", "ArrowRight", { kind: "move", index: 1 }],
    ["Right on a closed folder opens it", "/w/a/b", "ArrowRight", { kind: "expand", path: "/w/a/b" }],
    ["Right on a file does nothing", "/w/a/x.md", "ArrowRight", null],
    ["Left on an open folder closes it", "/w/a", "ArrowLeft", { kind: "collapse", path: "/w/a" }],
    ["Left on a file goes to its folder", "/w/a/x.md", "ArrowLeft", { kind: "move", index: 0 }],
    ["Left on a closed folder goes to its folder", "/w/a/b", "ArrowLeft", { kind: "move", index: 0 }],
    ["Left at the top level does nothing", "/w/z.md", "ArrowLeft", null],
    ["another key does nothing", "/w/a", "x", null],
  ] as const)("%s", (_name, path, key, outcome) => {
    expect(treeKeyOutcome(rows, at(path), key)).toEqual(outcome);
  });
});

describe("the tree from the keyboard", () => {
  const focusedTitle = () => (document.activeElement as HTMLElement | null)?.title;
  const stops = () => [...document.querySelectorAll<HTMLElement>(".explorer-tree__row")].filter((b) => b.tabIndex === 0);

  it("is one Tab stop, on the open file, moved by the arrow keys", async () => {
    const user = userEvent.setup();
    const onOpenFile = vi.fn();
    render(
      <>
        <button type="button">antes</button>
        <ExplorerTree tree={sample} activePath="/w/a/x.md" onOpenFile={onOpenFile} />
      </>,
    );
    expect(stops().map((b) => b.title)).toEqual(["/w/a/x.md"]);
    screen.getByText("antes").focus();
    await user.tab();
    expect(focusedTitle()).toBe("/w/a/x.md");

    await user.keyboard("{ArrowDown}");
    expect(focusedTitle()).toBe("/w/a/b");
    await user.keyboard("{ArrowRight}");
    expect(screen.getByTitle("/w/a/b/y.md")).toBeTruthy();
    await user.keyboard("{ArrowRight}");
    expect(focusedTitle()).toBe("/w/a/b/y.md");
    await user.keyboard("{ArrowLeft}{ArrowLeft}");
    expect(focusedTitle()).toBe("/w/a/b");
    expect(screen.queryByTitle("/w/a/b/y.md")).toBeNull();
    expect(stops().map((b) => b.title)).toEqual(["/w/a/b"]);

    await user.keyboard("{End}{Enter}");
    expect(onOpenFile).toHaveBeenCalledWith("/w/z.md", "keyboard");
    await user.keyboard("{Home}{Enter}");
    expect(screen.queryByTitle("/w/a/x.md")).toBeNull(); // Enter on a folder folds it
    expect(onOpenFile).toHaveBeenCalledTimes(1);
  });
});
