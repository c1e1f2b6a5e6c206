// The workspace folder's tree: folders that fold and unfold, files that open
// on a click or with Enter, the focused document's file highlighted. Which
// folders are collapsed lives as long as the tree is on the page. Long
// listings draw only the rows in and near the scrolling area's view. The
// tree is one stop of the Tab key: its current row; the arrow keys move
// between rows, open and close folders.

import { ChevronDown, ChevronRight, FileText, Folder, FolderOpen } from "lucide-react";
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import type { TreeNode } from "../host";
import { rowIndent, treeKeyOutcome, visibleRows, type TreeRow } from "./treeRows";

export interface ExplorerTreeProps {
  tree: readonly TreeNode[];
  activePath: string | null;
  /** Opens a file: "keyboard" when it was chosen with Enter. */
  onOpenFile: (path: string, how?: "keyboard") => void;
}

/** Row height plus the pixel between rows. */
export const ROW_STRIDE = 33;
/** From this many rows on, only the rows near the view are drawn. */
export const VIRTUAL_FROM = 400;
const OVERSCAN = 12;
const FIRST_WINDOW = 60;

const EMPTY_SET: ReadonlySet<string> = new Set();

export function ExplorerTree({ tree, activePath, onOpenFile }: ExplorerTreeProps) {
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(EMPTY_SET);
  const rows = useMemo(() => visibleRows(tree, collapsed), [tree, collapsed]);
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
    const path = (event.target as HTMLElement).closest<HTMLElement>("[data-path]")?.dataset.path;
    if (path === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
    const index = rows.findIndex((row) => row.node.path === path);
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

  if (tree.length === 0) {
    return <p className="explorer__message">No hay archivos Markdown en esta carpeta.</p>;
  }
  return (
    <div ref={keysRef} className="explorer-tree__keys" onKeyDown={onKeyDown} onFocus={onFocus}>
      {rows.length < VIRTUAL_FROM ? (
        <ul className="explorer-tree">
          {rows.map((row) => (
            <li key={row.node.path} className="explorer-tree__item">
              <Row
                row={row}
                active={row.node.path === activePath}
                current={row.node.path === current}
                onToggle={toggle}
                onOpenFile={onOpenFile}
              />
            </li>
          ))}
        </ul>
      ) : (
        <VirtualRows rows={rows} activePath={activePath} current={current} onToggle={toggle} onOpenFile={onOpenFile} />
      )}
    </div>
  );
}

interface RowProps {
  row: TreeRow;
  active: boolean;
  /** Holds the tree's Tab stop. */
  current: boolean;
  onToggle: (path: string) => void;
  onOpenFile: (path: string) => void;
}

const Row = memo(function Row({ row, active, current, onToggle, onOpenFile }: RowProps) {
  const { node, expanded } = row;
  const style = { paddingLeft: rowIndent(row) };
  if (node.isDir) {
    const FolderIcon = expanded ? FolderOpen : Folder;
    const Chevron = expanded ? ChevronDown : ChevronRight;
    return (
      <button
        type="button"
        className="explorer-tree__row explorer-tree__row--folder"
        style={style}
        title={node.path}
        data-path={node.path}
        tabIndex={current ? 0 : -1}
        aria-expanded={expanded}
        onClick={() => onToggle(node.path)}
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
      onClick={() => onOpenFile(node.path)}
    >
      <FileText className="explorer-tree__icon" size={14} aria-hidden />
      <span className="explorer-tree__name">{node.name}</span>
    </button>
  );
});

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
  onToggle: (path: string) => void;
  onOpenFile: (path: string) => void;
}

function VirtualRows({ rows, activePath, current, onToggle, onOpenFile }: VirtualRowsProps) {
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
            onToggle={onToggle}
            onOpenFile={onOpenFile}
          />
        </li>
      ))}
    </ul>
  );
}
