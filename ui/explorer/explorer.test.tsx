import { describe, expect, it, vi } from "vitest";
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { createDocumentStore } from "../documents/store";
import { createEditorGroups } from "../groups/editorGroups";
import { useEditorGroups } from "../groups/useEditorGroups";
import type { RecentFile, TreeNode } from "../host";
import { ExplorerColumn, type ExplorerColumnProps } from "./ExplorerColumn";
import { ExplorerTree, ROW_STRIDE, VIRTUAL_FROM } from "./ExplorerTree";
import { explorerActivePath, flattenFiles } from "./flattenFiles";

const f = (path: string): TreeNode => ({ name: path.split("/").pop()!, path, isDir: false, children: [] });
const d = (path: string, children: TreeNode[]): TreeNode => ({ name: path.split("/").pop()!, path, isDir: true, children });

// a/ (x.md, b/ (y.md)), z.md
const sample: TreeNode[] = [d("/w/a", [f("/w/a/x.md"), d("/w/a/b", [f("/w/a/b/y.md")])]), f("/w/z.md")];
const recents: RecentFile[] = [
  { path: "/w/z.md", name: "z.md", openedAt: 2 },
  { path: "/gone/old.md", name: "old.md", openedAt: 1 },
];

function column(props: Partial<ExplorerColumnProps> = {}) {
  const handlers = { handleChooseRoot: vi.fn(), handleNewDoc: vi.fn(), openPath: vi.fn() };
  const all: ExplorerColumnProps = { root: "/w", tree: sample, recents, activePath: null, ...handlers, ...props };
  return { ...render(<ExplorerColumn {...all} />), ...handlers };
}

const rowNames = () => screen.queryAllByRole("button").filter((b) => b.classList.contains("explorer-tree__row")).map((b) => b.textContent);

describe("flattenFiles", () => {
  it("gives the files depth first, folders replaced by their files", () => {
    expect(flattenFiles(sample).map((n) => n.path)).toEqual(["/w/a/x.md", "/w/a/b/y.md", "/w/z.md"]);
  });

  it.each([
    { tree: [], files: [] },
    { tree: [d("/w/e", [])], files: [] },
  ])("gives nothing for a tree without files", ({ tree, files }) => {
    expect(flattenFiles(tree)).toEqual(files);
  });
});

describe("explorerActivePath", () => {
  it.each([
    { doc: null, path: null },
    { doc: { path: "untitled://1-1" }, path: null },
    { doc: { path: "/w/a.md" }, path: "/w/a.md" },
  ])("of $doc is $path", ({ doc, path }) => {
    expect(explorerActivePath(doc)).toBe(path);
  });
});

describe("the explorer column", () => {
  it("without a root: the root button invites to choose one, the tree is replaced by a message, the recents stay", () => {
    column({ root: null, tree: [] });
    const rootButton = screen.getByTitle("Elegir carpeta raíz");
    expect(rootButton.textContent).toContain("Sin carpeta raíz");
    expect(rootButton.textContent).toContain("Pulsa para elegir tu carpeta de trabajo");
    expect(screen.getByText("Elige una carpeta raíz para explorar tus Markdown.")).toBeTruthy();
    expect(within(screen.getByRole("region", { name: "Recientes" })).getAllByRole("button")).toHaveLength(2);
  });

  it("with a root: its name and full path, and the tree", () => {
    column({ root: "/home/ana/notas", tree: sample });
    const rootButton = screen.getByTitle("Elegir carpeta raíz");
    expect(rootButton.textContent).toContain("notas");
    expect(rootButton.textContent).toContain("/home/ana/notas");
    expect(rowNames()).toEqual(["a", "x.md", "b", "y.md", "z.md"]);
  });

  it("an empty listing says so", () => {
    column({ tree: [] });
    expect(screen.getByText("No hay archivos Markdown en esta carpeta.")).toBeTruthy();
  });

  it("no recent files says so", () => {
    column({ recents: [] });
    expect(screen.getByText("Aún no hay archivos recientes.")).toBeTruthy();
  });

  it("brand, heading and buttons call their operations", async () => {
    const { handleChooseRoot, handleNewDoc, openPath } = column();
    expect(screen.getByAltText("plumeta MD")).toBeTruthy();
    expect(screen.getByText("MARKDOWN STUDIO")).toBeTruthy();
    expect(screen.getByText("EXPLORADOR")).toBeTruthy();
    expect(screen.getByRole("complementary", { name: "Explorador de archivos" })).toBeTruthy();
    await userEvent.click(screen.getByTitle(/^Nuevo documento \((Ctrl\+|⌘)N\)$/));
    await userEvent.click(screen.getByTitle("Elegir carpeta raíz"));
    await userEvent.click(screen.getByRole("button", { name: "z.md" }));
    await userEvent.click(screen.getByTitle("/gone/old.md"));
    expect(handleNewDoc).toHaveBeenCalledTimes(1);
    expect(handleChooseRoot).toHaveBeenCalledTimes(1);
    expect(openPath.mock.calls).toEqual([["/w/z.md"], ["/gone/old.md"]]);
  });

  it("recent rows show name and path, titled with the path, in the list's order", () => {
    column();
    const rows = within(screen.getByRole("region", { name: "Recientes" })).getAllByRole("button");
    expect(rows.map((r) => [r.title, r.textContent])).toEqual([
      ["/w/z.md", "z.md/w/z.md"],
      ["/gone/old.md", "old.md/gone/old.md"],
    ]);
  });
});

describe("the tree", () => {
  it("indents folders by 10 + 11 × depth and files 14 pixels more; tooltips are paths", () => {
    render(<ExplorerTree tree={sample} activePath={null} onOpenFile={() => {}} />);
    const indents = screen.getAllByRole("button").map((b) => [b.title, b.style.paddingLeft]);
    expect(indents).toEqual([
      ["/w/a", "10px"],
      ["/w/a/x.md", "35px"],
      ["/w/a/b", "21px"],
      ["/w/a/b/y.md", "46px"],
      ["/w/z.md", "24px"],
    ]);
  });

  it("collapsing hides the whole subtree; expanding again shows inner folders as they were", async () => {
    render(<ExplorerTree tree={sample} activePath={null} onOpenFile={() => {}} />);
    await userEvent.click(screen.getByRole("button", { name: "b" }));
    expect(rowNames()).toEqual(["a", "x.md", "b", "z.md"]);
    expect(screen.getByRole("button", { name: "b" }).getAttribute("aria-expanded")).toBe("false");
    await userEvent.click(screen.getByRole("button", { name: "a" }));
    expect(rowNames()).toEqual(["a", "z.md"]);
    await userEvent.click(screen.getByRole("button", { name: "a" }));
    expect(rowNames()).toEqual(["a", "x.md", "b", "z.md"]);
    expect(screen.getByRole("button", { name: "a" }).getAttribute("aria-expanded")).toBe("true");
  });

  it("a folder without children shows nothing below it", () => {
    render(<ExplorerTree tree={[d("/w/e", []), f("/w/z.md")]} activePath={null} onOpenFile={() => {}} />);
    expect(rowNames()).toEqual(["e", "z.md"]);
  });

  it("hiding and showing the column expands every folder again; another root keeps the set", async () => {
    function Shell() {
      const [shown, setShown] = useState(true);
      const [root, setRoot] = useState("/w");
      return (
        <>
          <button type="button" onClick={() => setShown((s) => !s)}>
            toggle
          </button>
          <button type="button" onClick={() => setRoot("/w2")}>
            reroot
          </button>
          {shown && (
            <ExplorerColumn
              root={root}
              tree={sample}
              recents={[]}
              activePath={null}
              handleChooseRoot={() => {}}
              handleNewDoc={() => {}}
              openPath={() => {}}
            />
          )}
        </>
      );
    }
    render(<Shell />);
    await userEvent.click(screen.getByRole("button", { name: "b" }));
    await userEvent.click(screen.getByRole("button", { name: "reroot" }));
    expect(rowNames()).toEqual(["a", "x.md", "b", "z.md"]);
    await userEvent.click(screen.getByRole("button", { name: "toggle" }));
    expect(rowNames()).toEqual([]);
    await userEvent.click(screen.getByRole("button", { name: "toggle" }));
    expect(rowNames()).toEqual(["a", "x.md", "b", "y.md", "z.md"]);
  });

  it("the highlight follows the focused group's document; an untitled one highlights nothing", () => {
    const store = createDocumentStore();
    const groups = createEditorGroups(store, "split");
    function Shell() {
      const { focusedDoc } = useEditorGroups(groups);
      return <ExplorerTree tree={sample} activePath={explorerActivePath(focusedDoc)} onOpenFile={() => {}} />;
    }
    render(<Shell />);
    const current = () => screen.queryAllByRole("button").filter((b) => b.getAttribute("aria-current") === "true").map((b) => b.title);
    act(() => {
      store.openDocument("/w/a/x.md", "");
    });
    expect(current()).toEqual(["/w/a/x.md"]);
    act(() => {
      groups.dispatch({ type: "SPLIT" });
      store.openDocument("/w/z.md", "");
    });
    expect(current()).toEqual(["/w/z.md"]);
    act(() => groups.dispatch({ type: "FOCUS_GROUP", groupId: "1" }));
    expect(current()).toEqual(["/w/a/x.md"]);
    act(() => {
      groups.dispatch({ type: "FOCUS_GROUP", groupId: "2" });
      store.openDocument("untitled://5-1", "");
    });
    expect(current()).toEqual([]);
    act(() => {
      store.openDocument("/elsewhere/q.md", "");
    });
    expect(current()).toEqual([]);
  });

  it("the highlight needs the exact path", () => {
    render(<ExplorerTree tree={sample} activePath="/W/z.md" onOpenFile={() => {}} />);
    expect(screen.getByRole("button", { name: "z.md" }).getAttribute("aria-current")).toBeNull();
  });

  it("a long listing draws only the rows near the view, and follows the scrolling", () => {
    const many = Array.from({ length: VIRTUAL_FROM * 5 }, (_, i) => f(`/w/n${String(i).padStart(5, "0")}.md`));
    const view = render(
      <div style={{ overflowY: "auto" }} data-testid="scroller">
        <ExplorerTree tree={many} activePath={null} onOpenFile={() => {}} />
      </div>,
    );
    const scroller = view.getByTestId("scroller");
    const list = scroller.querySelector("ul")!;
    expect(list.style.height).toBe(`${many.length * ROW_STRIDE - 1}px`);
    const drawn = () => screen.getAllByRole("button").map((b) => b.textContent);
    expect(drawn().length).toBeLessThan(100);
    expect(drawn()[0]).toBe("n00000.md");
    // Scroll 1,000 rows down: jsdom has no layout, so place the boxes by hand.
    Object.defineProperty(scroller, "clientHeight", { configurable: true, value: 600 });
    scroller.getBoundingClientRect = () => ({ top: 0 }) as DOMRect;
    list.getBoundingClientRect = () => ({ top: -1000 * ROW_STRIDE }) as DOMRect;
    act(() => {
      scroller.dispatchEvent(new Event("scroll"));
    });
    const names = drawn();
    expect(names).toContain("n01000.md");
    expect(names).toContain("n01015.md");
    expect(names).not.toContain("n00000.md");
    expect(names.length).toBeLessThan(60);
  });
});
