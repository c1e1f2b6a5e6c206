// The workspace folder's tree: folders that fold and unfold, files that open
// on a click or with Enter, the focused document's file highlighted. Which
// folders are collapsed lives as long as the tree is on the page. Long
// listings draw only the rows in and near the scrolling area's view. The
// tree is one stop of the Tab key: its current row; the arrow keys move
// between rows, open and close folders.
//
// With file operations, a row (or the empty tree) has a context menu, also
// from the keyboard (the menu key, Shift+F10); F2 renames a row in place,
// Supr sends it to the trash; new files and folders are named in place; a
// row dragged onto a folder row moves there.

import { ChevronDown, ChevronRight, FileText, Folder, FolderOpen } from "lucide-react";
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type DragEvent,
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import type { TreeNode } from "../host";
import type { EntryOps } from "../workspace/entries";
import { isAtOrBelow, parentOf } from "../workspace/treeSync";
import { ExplorerMenu, type MenuRequest } from "./ExplorerMenu";
import { rowIndent, treeKeyOutcome, visibleRows, type TreeRow } from "./treeRows";

export interface ExplorerTreeProps {
  tree: readonly TreeNode[];
  activePath: string | null;
  /** Opens a file: "keyboard" when it was chosen with Enter. */
  onOpenFile: (path: string, how?: "keyboard") => void;
  /** The workspace root, where new entries go from the empty tree. */
  root?: string | null;
  /** The file operations; without them the tree only opens files. */
  ops?: EntryOps;
}

/** What is being named in place: a new entry in a folder, or a row's new name. */
export type Naming =
  | { readonly kind: "file" | "folder"; readonly folder: string }
  | { readonly kind: "rename"; readonly path: string };

/** The path of the row that stands for a new entry being named. */
const NEW_ENTRY = "\u0000nueva";

/** Where the name typed is selected when renaming: the name without its extension. */
function stemEnd(name: string, isDir: boolean): number {
  const dot = name.lastIndexOf(".");
  return isDir || dot <= 0 ? name.length : dot;
}

/** Whether the entry at `path` may be dropped onto `folder`. */
export function canDrop(path: string, folder: string): boolean {
  return path !== folder && !isAtOrBelow(path, folder) && parentOf(path) !== folder;
}

/** Row height plus the pixel between rows. */
export const ROW_STRIDE = 33;
/** From this many rows on, only the rows near the view are drawn. */
export const VIRTUAL_FROM = 400;
const OVERSCAN = 12;
const FIRST_WINDOW = 60;

const EMPTY_SET: ReadonlySet<string> = new Set();

export function ExplorerTree({ tree, activePath, onOpenFile, root = null, ops }: ExplorerTreeProps) {
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(EMPTY_SET);
  const [naming, setNaming] = useState<Naming | null>(null);
  const [menu, setMenu] = useState<MenuRequest | null>(null);
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const dragged = useRef<string | null>(null);
  const rows = useMemo(() => {
    const shown = visibleRows(tree, collapsed);
    if (naming === null || naming.kind === "rename") return shown;
    // The new entry's row: first in its folder.
    const at = naming.folder === root ? -1 : shown.findIndex((row) => row.node.path === naming.folder);
    if (naming.folder !== root && at < 0) return shown;
    const depth = at < 0 ? 0 : shown[at]!.depth + 1;
    const draft: TreeRow = {
      node: { name: "", path: NEW_ENTRY, isDir: naming.kind === "folder", children: [] },
      depth,
      expanded: false,
    };
    return [...shown.slice(0, at + 1), draft, ...shown.slice(at + 1)];
  }, [tree, collapsed, naming, root]);
  const toggle = useCallback((path: string) => {
    setCollapsed((old) => {
      const next = new Set(old);
      if (!next.delete(path)) next.add(path);
      return next;
    });
  }, []);

  // The row that holds the tree's one Tab stop: the last one moved to, else
  // the focused document's file, else the first.
  const [chosen, setChosen] = useState<string | null>(null);
  const has = (path: string | null) => path !== null && rows.some((row) => row.node.path === path);
  const current = has(chosen) ? chosen : has(activePath) ? activePath : (rows[0]?.node.path ?? null);
  const keysRef = useRef<HTMLDivElement>(null);
  const focusWanted = useRef<string | null>(null);

  // Puts the focus on the row moved to once it is drawn (a long listing
  // draws it after scrolling it into view).
  useLayoutEffect(() => {
    const path = focusWanted.current;
    const box = keysRef.current;
    if (path === null || box === null) return;
    const button = rowButton(box, path);
    if (button !== null) {
      focusWanted.current = null;
      button.focus();
      button.scrollIntoView?.({ block: "nearest" });
      return;
    }
    const scroller = scrollingAncestor(box);
    const index = rows.findIndex((row) => row.node.path === path);
    if (scroller === null || index < 0) return;
    scroller.scrollTop = Math.max(0, index * ROW_STRIDE - scroller.clientHeight / 2);
    // The long listing draws the rows of the new view a moment later.
    let tries = 0;
    const retry = () => {
      const drawn = rowButton(box, path);
      if (drawn !== null && focusWanted.current === path) {
        focusWanted.current = null;
        drawn.focus();
      } else if (focusWanted.current === path && ++tries < 10) {
        requestAnimationFrame(retry);
      }
    };
    requestAnimationFrame(retry);
  });

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if ((event.target as HTMLElement).tagName === "INPUT") return;
    const path = (event.target as HTMLElement).closest<HTMLElement>("[data-path]")?.dataset.path;
    if (path === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
    const index = rows.findIndex((row) => row.node.path === path);
    const node = rows[index]?.node;
    if (ops !== undefined && node !== undefined) {
      const menuKey = event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey);
      if (menuKey) {
        event.preventDefault();
        const box = (event.target as HTMLElement).getBoundingClientRect();
        setMenu({ x: box.left + 24, y: box.bottom, target: node });
        return;
      }
      if (event.key === "F2" && !event.shiftKey) {
        event.preventDefault();
        setNaming({ kind: "rename", path });
        return;
      }
      if (event.key === "Delete" && !event.shiftKey) {
        event.preventDefault();
        void ops.trash(path);
        return;
      }
    }
    if (event.key === "Enter") {
      if (rows[index]?.node.isDir === false) {
        event.preventDefault();
        onOpenFile(path, "keyboard");
      }
      return;
    }
    const outcome = treeKeyOutcome(rows, index, event.key);
    if (outcome === null) return;
    event.preventDefault();
    if (outcome.kind === "move") {
      const target = rows[outcome.index]!.node.path;
      focusWanted.current = target;
      setChosen(target);
    } else {
      toggle(outcome.path);
    }
  };
  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const path = (event.target as HTMLElement).closest<HTMLElement>("[data-path]")?.dataset.path;
    if (path !== undefined && path !== chosen) setChosen(path);
  };

  const nodeAt = useCallback(
    (path: string) => rows.find((row) => row.node.path === path)?.node ?? null,
    [rows],
  );

  const onContextMenu = (event: MouseEvent<HTMLElement>) => {
    if (ops === undefined || root === null) return;
    if ((event.target as HTMLElement).tagName === "INPUT") return;
    event.preventDefault();
    const path = (event.target as HTMLElement).closest<HTMLElement>("[data-path]")?.dataset.path;
    setMenu({ x: event.clientX, y: event.clientY, target: path === undefined ? null : nodeAt(path) });
  };

  /** Names a new entry in `folder`: the folder opens to show where it goes. */
  const startNew = useCallback(
    (kind: "file" | "folder", folder: string) => {
      setCollapsed((old) => {
        if (!old.has(folder)) return old;
        const next = new Set(old);
        next.delete(folder);
        return next;
      });
      setNaming({ kind, folder });
    },
    [],
  );

  const finishNaming = useCallback(
    async (name: string): Promise<boolean> => {
      if (ops === undefined || naming === null) return true;
      let done: string | null;
      if (naming.kind === "rename") {
        done = await ops.rename(naming.path, name);
      } else if (naming.kind === "file") {
        done = await ops.createFile(naming.folder, name);
      } else {
        done = await ops.createFolder(naming.folder, name);
      }
      if (done === null) return false;
      setNaming(null);
      focusWanted.current = done;
      setChosen(done);
      return true;
    },
    [ops, naming],
  );

  const cancelNaming = useCallback(() => {
    if (naming === null) return;
    const back = naming.kind === "rename" ? naming.path : naming.folder;
    setNaming(null);
    if (rows.some((row) => row.node.path === back)) focusWanted.current = back;
  }, [naming, rows]);

  const drag = useMemo(
    () => ({
      start(event: DragEvent<HTMLElement>, path: string) {
        dragged.current = path;
        event.dataTransfer.effectAllowed = "move";
        event.dataTransfer.setData("text/plain", path);
      },
      over(event: DragEvent<HTMLElement>, folder: string) {
        const path = dragged.current;
        if (path === null || !canDrop(path, folder)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "move";
        setDropTarget(folder);
      },
      leave(folder: string) {
        setDropTarget((old) => (old === folder ? null : old));
      },
      drop(event: DragEvent<HTMLElement>, folder: string) {
        const path = dragged.current;
        dragged.current = null;
        setDropTarget(null);
        if (path === null || ops === undefined || !canDrop(path, folder)) return;
        event.preventDefault();
        void ops.move(path, folder).then((moved) => {
          if (moved !== null) setChosen(moved);
        });
      },
      end() {
        dragged.current = null;
        setDropTarget(null);
      },
    }),
    [ops],
  );

  const shared: RowShared = useMemo(
    () => ({
      onToggle: toggle,
      onOpenFile,
      naming,
      finishNaming,
      cancelNaming,
      drag: ops !== undefined ? drag : null,
    }),
    [toggle, onOpenFile, naming, finishNaming, cancelNaming, drag, ops],
  );

  const menuView =
    ops !== undefined && root !== null ? (
      <ExplorerMenu
        request={menu}
        root={root}
        onClose={(refocus) => {
          setMenu(null);
          if (refocus !== null && rows.some((row) => row.node.path === refocus)) {
            focusWanted.current = refocus;
            setChosen(refocus);
          }
        }}
        onNew={startNew}
        onRename={(path) => setNaming({ kind: "rename", path })}
        ops={ops}
      />
    ) : null;

  // The empty space below the rows: its menu and drops are the root's.
  const rootArea =
    ops !== undefined && root !== null
      ? {
          onContextMenu,
          onDragOver: (event: DragEvent<HTMLElement>) => drag.over(event, root),
          onDragLeave: () => drag.leave(root),
          onDrop: (event: DragEvent<HTMLElement>) => drag.drop(event, root),
        }
      : {};

  if (tree.length === 0 && naming === null) {
    return (
      <div
        className="explorer-tree__empty"
        tabIndex={ops !== undefined ? 0 : undefined}
        onKeyDown={(event) => {
          if (ops === undefined || root === null) return;
          if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) {
            event.preventDefault();
            const box = event.currentTarget.getBoundingClientRect();
            setMenu({ x: box.left + 24, y: box.top + 24, target: null });
          }
        }}
        {...rootArea}
      >
        <p className="explorer__message">No hay archivos Markdown en esta carpeta.</p>
        {menuView}
      </div>
    );
  }
  return (
    <div ref={keysRef} className="explorer-tree__keys" onKeyDown={onKeyDown} onFocus={onFocus} onContextMenu={onContextMenu}>
      {rows.length < VIRTUAL_FROM ? (
        <ul className="explorer-tree">
          {rows.map((row) => (
            <li key={row.node.path} className="explorer-tree__item">
              <Row
                row={row}
                active={row.node.path === activePath}
                current={row.node.path === current}
                dropping={row.node.path === dropTarget}
                shared={shared}
              />
            </li>
          ))}
        </ul>
      ) : (
        <VirtualRows rows={rows} activePath={activePath} current={current} dropTarget={dropTarget} shared={shared} />
      )}
      {ops !== undefined && root !== null && (
        <div
          className={dropTarget === root ? "explorer-tree__tail explorer-tree__tail--drop" : "explorer-tree__tail"}
          aria-hidden
          {...rootArea}
        />
      )}
      {menuView}
    </div>
  );
}

/** What every row shares: the same object for all of them while nothing changes. */
interface RowShared {
  onToggle: (path: string) => void;
  onOpenFile: (path: string) => void;
  naming: Naming | null;
  finishNaming: (name: string) => Promise<boolean>;
  cancelNaming: () => void;
  drag: {
    start(event: DragEvent<HTMLElement>, path: string): void;
    over(event: DragEvent<HTMLElement>, folder: string): void;
    leave(folder: string): void;
    drop(event: DragEvent<HTMLElement>, folder: string): void;
    end(): void;
  } | null;
}

interface RowProps {
  row: TreeRow;
  active: boolean;
  /** Holds the tree's Tab stop. */
  current: boolean;
  /** A dragged row is over this folder row. */
  dropping: boolean;
  shared: RowShared;
}

const Row = memo(function Row({ row, active, current, dropping, shared }: RowProps) {
  const { node, expanded } = row;
  const style = { paddingLeft: rowIndent(row) };
  const { naming, drag } = shared;
  const renaming = naming?.kind === "rename" && naming.path === node.path;
  if (node.path === NEW_ENTRY || renaming) {
    const Icon = node.isDir ? Folder : FileText;
    return (
      <div className="explorer-tree__row explorer-tree__row--naming" style={style}>
        <Icon className="explorer-tree__icon" size={14} aria-hidden />
        <NameEntry
          initial={renaming ? node.name : ""}
          selectEnd={renaming ? stemEnd(node.name, node.isDir) : 0}
          label={renaming ? `Nuevo nombre de ${node.name}` : node.isDir ? "Nombre de la carpeta nueva" : "Nombre del archivo nuevo"}
          onDone={shared.finishNaming}
          onCancel={shared.cancelNaming}
        />
      </div>
    );
  }
  const dragProps =
    drag === null
      ? {}
      : {
          draggable: true,
          onDragStart: (event: DragEvent<HTMLElement>) => drag.start(event, node.path),
          onDragEnd: () => drag.end(),
          ...(node.isDir
            ? {
                onDragOver: (event: DragEvent<HTMLElement>) => drag.over(event, node.path),
                onDragLeave: () => drag.leave(node.path),
                onDrop: (event: DragEvent<HTMLElement>) => drag.drop(event, node.path),
              }
            : {}),
        };
  if (node.isDir) {
    const FolderIcon = expanded ? FolderOpen : Folder;
    const Chevron = expanded ? ChevronDown : ChevronRight;
    return (
      <button
        type="button"
        className={dropping ? "explorer-tree__row explorer-tree__row--folder explorer-tree__row--drop" : "explorer-tree__row explorer-tree__row--folder"}
        style={style}
        title={node.path}
        data-path={node.path}
        tabIndex={current ? 0 : -1}
        aria-expanded={expanded}
        onClick={() => shared.onToggle(node.path)}
        {...dragProps}
      >
        <Chevron className="explorer-tree__chevron" size={12} aria-hidden />
        <FolderIcon className="explorer-tree__icon" size={14} aria-hidden />
        <span className="explorer-tree__name">{node.name}</span>
      </button>
    );
  }
  return (
    <button
      type="button"
      className={active ? "explorer-tree__row explorer-tree__row--active" : "explorer-tree__row"}
      style={style}
      title={node.path}
      data-path={node.path}
      tabIndex={current ? 0 : -1}
      aria-current={active ? "true" : undefined}
      onClick={() => shared.onOpenFile(node.path)}
      {...dragProps}
    >
      <FileText className="explorer-tree__icon" size={14} aria-hidden />
      <span className="explorer-tree__name">{node.name}</span>
    </button>
  );
});

interface NameEntryProps {
  initial: string;
  /** The typed name is selected up to here (the name without its extension). */
  selectEnd: number;
  label: string;
  /** Resolves true once the entry may close; false keeps it open to correct the name. */
  onDone: (name: string) => Promise<boolean>;
  onCancel: () => void;
}

/** The in-place name field: Enter takes the name, Escape (or leaving the field) leaves everything as it was. */
function NameEntry({ initial, selectEnd, label, onDone, onCancel }: NameEntryProps) {
  const input = useRef<HTMLInputElement>(null);
  const busy = useRef(false);
  useEffect(() => {
    // After the menu that asked for it has given the focus back.
    const frame = requestAnimationFrame(() => {
      input.current?.focus();
      input.current?.setSelectionRange(0, selectEnd);
    });
    return () => cancelAnimationFrame(frame);
  }, [selectEnd]);
  return (
    <input
      ref={input}
      className="explorer-tree__name-entry"
      defaultValue={initial}
      aria-label={label}
      spellCheck={false}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter") {
          event.preventDefault();
          if (busy.current) return;
          busy.current = true;
          void onDone(event.currentTarget.value).then((closed) => {
            busy.current = false;
            if (!closed) input.current?.focus();
          });
        } else if (event.key === "Escape") {
          event.preventDefault();
          onCancel();
        }
      }}
      onBlur={() => {
        if (!busy.current) onCancel();
      }}
    />
  );
}

function rowButton(box: HTMLElement, path: string): HTMLElement | null {
  for (const button of box.querySelectorAll<HTMLElement>("[data-path]")) if (button.dataset.path === path) return button;
  return null;
}

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent !== null; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === "auto" || overflowY === "scroll") return parent;
  }
  return null;
}

interface VirtualRowsProps {
  rows: readonly TreeRow[];
  activePath: string | null;
  current: string | null;
  dropTarget: string | null;
  shared: RowShared;
}

function VirtualRows({ rows, activePath, current, dropTarget, shared }: VirtualRowsProps) {
  const listRef = useRef<HTMLUListElement>(null);
  const [range, setRange] = useState<readonly [number, number]>([0, FIRST_WINDOW]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (list === null) return;
    const scroller = scrollingAncestor(list);
    const measure = () => {
      const viewTop = scroller === null ? 0 : scroller.getBoundingClientRect().top;
      const viewHeight = scroller === null ? window.innerHeight : scroller.clientHeight;
      // Where the view starts, measured from the list's top edge.
      const offset = viewTop - list.getBoundingClientRect().top;
      const first = Math.max(0, Math.floor(offset / ROW_STRIDE) - OVERSCAN);
      const last = Math.max(first, Math.ceil((offset + viewHeight) / ROW_STRIDE) + OVERSCAN);
      setRange((old) => (old[0] === first && old[1] === last ? old : [first, last]));
    };
    measure();
    const target: HTMLElement | Window = scroller ?? window;
    target.addEventListener("scroll", measure, { passive: true });
    window.addEventListener("resize", measure);
    return () => {
      target.removeEventListener("scroll", measure);
      window.removeEventListener("resize", measure);
    };
  }, [rows.length]);

  const [first, last] = range;
  const shown = rows.slice(first, Math.min(rows.length, last));
  return (
    <ul
      ref={listRef}
      className="explorer-tree explorer-tree--virtual"
      style={{ height: rows.length * ROW_STRIDE - 1 }}
    >
      {shown.map((row, i) => (
        <li
          key={row.node.path}
          className="explorer-tree__item"
          style={{ position: "absolute", top: (first + i) * ROW_STRIDE, left: 0, right: 0 }}
        >
          <Row
            row={row}
            active={row.node.path === activePath}
            current={row.node.path === current}
            dropping={row.node.path === dropTarget}
            shared={shared}
          />
        </li>
      ))}
    </ul>
  );
}
