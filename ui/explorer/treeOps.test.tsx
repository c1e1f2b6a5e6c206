import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { TreeNode } from "../host";
import type { EntryOps } from "../workspace/entries";
import { canDrop, ExplorerTree } from "./ExplorerTree";

const f = (path: string): TreeNode => ({ name: path.split("/").pop()!, path, isDir: false, children: [] });
const d = (path: string, children: TreeNode[]): TreeNode => ({ name: path.split("/").pop()!, path, isDir: true, children });
const tree: TreeNode[] = [d("/w/a", [f("/w/a/x.md")]), d("/w/b", []), f("/w/z.md")];

function fakeOps(): EntryOps & { [K in keyof EntryOps]: ReturnType<typeof vi.fn> } {
  return {
    createFile: vi.fn(async (folder: string, name: string) => `${folder}/${name}.md`),
    createFolder: vi.fn(async (folder: string, name: string) => `${folder}/${name}`),
    rename: vi.fn(async (path: string, name: string) => (name === "malo/" ? null : `${path.slice(0, path.lastIndexOf("/"))}/${name}`)),
    move: vi.fn(async (path: string, folder: string) => `${folder}/${path.split("/").pop()}`),
    duplicate: vi.fn(async () => undefined),
    trash: vi.fn(async () => undefined),
    reveal: vi.fn(async () => undefined),
    copyPath: vi.fn(async () => undefined),
  } as never;
}

const row = (path: string) => document.querySelector<HTMLElement>(`[data-path="${path}"]`)!;
const menuItems = () => screen.queryAllByRole("menuitem").map((item) => item.textContent);

function setUp(nodes: TreeNode[] = tree) {
  const ops = fakeOps();
  const user = userEvent.setup();
  render(<ExplorerTree tree={nodes} activePath={null} onOpenFile={() => {}} root="/w" ops={ops} />);
  return { ops, user };
}

describe("the tree's context menu", () => {
  it.each([
    { on: "/w/z.md", items: ["Nuevo archivo", "Nueva carpeta", "RenombrarF2", "Duplicar", "Mover a la papeleraSupr", "Mostrar en la carpeta", "Copiar ruta"] },
    { on: "/w/a", items: ["Nuevo archivo", "Nueva carpeta", "RenombrarF2", "Duplicar", "Mover a la papeleraSupr", "Mostrar en la carpeta", "Copiar ruta"] },
  ])("a right click on $on offers every action", async ({ on, items }) => {
    setUp();
    fireEvent.contextMenu(row(on), { clientX: 30, clientY: 40 });
    await waitFor(() => expect(menuItems()).toEqual(items));
  });

  it.each(["ContextMenu", "F10 with Shift"])("the keyboard opens it too: %s", async (how) => {
    const { user } = setUp();
    row("/w/z.md").focus();
    await user.keyboard(how === "ContextMenu" ? "{ContextMenu}" : "{Shift>}{F10}{/Shift}");
    await waitFor(() => expect(menuItems()).toContain("Copiar ruta"));
  });

  it("the empty space below the rows is the root's: no rename, no trash", async () => {
    const { ops, user } = setUp();
    fireEvent.contextMenu(document.querySelector(".explorer-tree__tail")!, { clientX: 5, clientY: 5 });
    await waitFor(() => expect(menuItems()).toEqual(["Nuevo archivo", "Nueva carpeta", "Mostrar en la carpeta", "Copiar ruta"]));
    await user.click(screen.getByRole("menuitem", { name: "Copiar ruta" }));
    expect(ops.copyPath).toHaveBeenCalledWith("/w");
  });

  it("a folder cannot be duplicated; a file's actions reach the operations with its path", async () => {
    const { ops, user } = setUp();
    fireEvent.contextMenu(row("/w/a"));
    await waitFor(() => expect(screen.getByRole("menuitem", { name: "Duplicar" }).hasAttribute("data-disabled")).toBe(true));
    await user.keyboard("{Escape}");
    for (const [label, op] of [
      ["Duplicar", ops.duplicate],
      ["Mover a la papelera", ops.trash],
      ["Mostrar en la carpeta", ops.reveal],
    ] as const) {
      fireEvent.contextMenu(row("/w/z.md"));
      await user.click(await screen.findByRole("menuitem", { name: label }));
      expect(op).toHaveBeenCalledWith("/w/z.md");
    }
  });
});

describe("names typed in place", () => {
  it("F2 renames: the name is offered without its extension, Enter takes it", async () => {
    const { ops, user } = setUp();
    row("/w/z.md").focus();
    await user.keyboard("{F2}");
    const field = await screen.findByRole("textbox", { name: "Nuevo nombre de z.md" });
    await waitFor(() => expect(document.activeElement).toBe(field));
    expect([(field as HTMLInputElement).selectionStart, (field as HTMLInputElement).selectionEnd]).toEqual([0, 1]);
    await user.keyboard("nota{Enter}");
    expect(ops.rename).toHaveBeenCalledWith("/w/z.md", "nota.md");
    await waitFor(() => expect(screen.queryByRole("textbox")).toBeNull());
  });

  it("a refused name keeps the field open; Escape leaves everything as it was", async () => {
    const { ops, user } = setUp();
    row("/w/z.md").focus();
    await user.keyboard("{F2}");
    const field = await screen.findByRole("textbox");
    await waitFor(() => expect(document.activeElement).toBe(field));
    await user.clear(field);
    await user.keyboard("malo/{Enter}");
    await waitFor(() => expect(ops.rename).toHaveBeenCalledTimes(1));
    expect(screen.getByRole("textbox")).toBeTruthy();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(ops.rename).toHaveBeenCalledTimes(1);
  });

  it.each([
    { label: "Nuevo archivo", on: "/w/a", op: "createFile", folder: "/w/a", field: "Nombre del archivo nuevo" },
    { label: "Nueva carpeta", on: "/w/z.md", op: "createFolder", folder: "/w", field: "Nombre de la carpeta nueva" },
  ] as const)("$label from $on is named in a new row of $folder", async ({ label, on, op, folder, field }) => {
    const { ops, user } = setUp();
    fireEvent.contextMenu(row(on));
    await user.click(await screen.findByRole("menuitem", { name: label }));
    const entry = await screen.findByRole("textbox", { name: field });
    await waitFor(() => expect(document.activeElement).toBe(entry));
    await user.keyboard("idea{Enter}");
    expect(ops[op]).toHaveBeenCalledWith(folder, "idea");
  });

  it("Supr sends the row to the trash", async () => {
    const { ops, user } = setUp();
    row("/w/a/x.md").focus();
    await user.keyboard("{Delete}");
    expect(ops.trash).toHaveBeenCalledWith("/w/a/x.md");
  });
});

describe("dragging a row onto a folder", () => {
  it.each([
    { path: "/w/z.md", folder: "/w/a", ok: true },
    { path: "/w/a/x.md", folder: "/w/b", ok: true },
    { path: "/w/a", folder: "/w/a", ok: false },
    { path: "/w/a", folder: "/w/a/b", ok: false },
    { path: "/w/a/x.md", folder: "/w/a", ok: false },
  ])("$path onto $folder: $ok", ({ path, folder, ok }) => {
    expect(canDrop(path, folder)).toBe(ok);
  });

  it("a drop on a folder row moves the dragged row there", async () => {
    const { ops } = setUp();
    const data = { setData: vi.fn(), effectAllowed: "", dropEffect: "" };
    fireEvent.dragStart(row("/w/z.md"), { dataTransfer: data });
    fireEvent.dragOver(row("/w/b"), { dataTransfer: data });
    expect(row("/w/b").className).toContain("explorer-tree__row--drop");
    await act(async () => {
      fireEvent.drop(row("/w/b"), { dataTransfer: data });
    });
    expect(ops.move).toHaveBeenCalledWith("/w/z.md", "/w/b");
  });
});
