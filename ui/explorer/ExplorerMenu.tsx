// The tree's context menu, for a row or for the empty tree (the root): new
// file and folder, rename, duplicate, move to the trash, show in the file
// manager, copy the path. It opens where the pointer was, or under the row
// the keyboard was on.

import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import type { TreeNode } from "../host";
import type { EntryOps } from "../workspace/entries";
import { parentOf } from "../workspace/treeSync";

export interface MenuRequest {
  readonly x: number;
  readonly y: number;
  /** The row the menu is for; null for the empty tree (the root). */
  readonly target: TreeNode | null;
}

export interface ExplorerMenuProps {
  request: MenuRequest | null;
  root: string;
  /** The menu went away; `refocus` is the row the focus goes back to, if any. */
  onClose: (refocus: string | null) => void;
  onNew: (kind: "file" | "folder", folder: string) => void;
  onRename: (path: string) => void;
  ops: EntryOps;
}

export function ExplorerMenu({ request, root, onClose, onNew, onRename, ops }: ExplorerMenuProps) {
  const target = request?.target ?? null;
  const path = target?.path ?? root;
  // New entries go into the folder, or beside the file.
  const folder = target === null ? root : target.isDir ? target.path : parentOf(target.path);
  // An entry named in place takes the focus itself.
  let focusTaken = false;
  const item = (
    label: string,
    run: () => void,
    options: { keys?: string; shortcut?: string; disabled?: boolean; name?: string } = {},
  ) => (
    <DropdownMenu.Item
      className="explorer-menu__item"
      disabled={options.disabled}
      data-entry={options.name}
      aria-keyshortcuts={options.shortcut}
      onSelect={() => run()}
    >
      <span className="explorer-menu__label">{label}</span>
      {options.keys !== undefined && (
        <span className="explorer-menu__keys" aria-hidden>
          {options.keys}
        </span>
      )}
    </DropdownMenu.Item>
  );
  return (
    <DropdownMenu.Root
      open={request !== null}
      modal={false}
      onOpenChange={(open) => {
        if (!open) onClose(focusTaken ? null : (target?.path ?? null));
      }}
    >
      <DropdownMenu.Trigger asChild>
        <span
          className="explorer-menu__anchor"
          style={{ position: "fixed", left: request?.x ?? 0, top: request?.y ?? 0, width: 0, height: 0 }}
          aria-hidden
        />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content
          className="explorer-menu"
          align="start"
          side="bottom"
          sideOffset={2}
          collisionPadding={8}
          aria-label={target === null ? "Acciones de la carpeta raíz" : `Acciones de ${target.name}`}
          onCloseAutoFocus={(event) => event.preventDefault()}
        >
          {item("Nuevo archivo", () => {
            focusTaken = true;
            onNew("file", folder);
          }, { name: "new-file" })}
          {item("Nueva carpeta", () => {
            focusTaken = true;
            onNew("folder", folder);
          }, { name: "new-folder" })}
          {target !== null && (
            <>
              <DropdownMenu.Separator className="explorer-menu__separator" />
              {item("Renombrar", () => {
                focusTaken = true;
                onRename(target.path);
              }, { keys: "F2", shortcut: "F2", name: "rename" })}
              {item("Duplicar", () => void ops.duplicate(target.path), { disabled: target.isDir, name: "duplicate" })}
              {item("Mover a la papelera", () => void ops.trash(target.path), { keys: "Supr", shortcut: "Delete", name: "trash" })}
            </>
          )}
          <DropdownMenu.Separator className="explorer-menu__separator" />
          {item("Mostrar en la carpeta", () => void ops.reveal(path), { name: "reveal" })}
          {item("Copiar ruta", () => void ops.copyPath(path), { name: "copy-path" })}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
