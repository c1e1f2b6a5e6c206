// The workspace folder's tree: folders that fold and unfold, files that open
// on a click, the focused document's file highlighted. Which folders are
// collapsed lives as long as the tree is on the page. Long listings draw only
// the rows in and near the scrolling area's view.

import { ChevronDown, ChevronRight, FileText, Folder, FolderOpen } from "lucide-react";
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { TreeNode } from "../host";
import { rowIndent, visibleRows, type TreeRow } from "./treeRows";

export interface ExplorerTreeProps {
  tree: readonly TreeNode[];
  activePath: string | null;
  onOpenFile: (path: string) => void;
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

  if (tree.length === 0) {
    return <p className="explorer__message">No hay archivos Markdown en esta carpeta.</p>;
  }
  if (rows.length < VIRTUAL_FROM) {
    return (
      <ul className="explorer-tree">
        {rows.map((row) => (
          <li key={row.node.path} className="explorer-tree__item">
            <Row row={row} active={row.node.path === activePath} onToggle={toggle} onOpenFile={onOpenFile} />
          </li>
        ))}
      </ul>
    );
  }
  return <VirtualRows rows={rows} activePath={activePath} onToggle={toggle} onOpenFile={onOpenFile} />;
}

interface RowProps {
  row: TreeRow;
  active: boolean;
  onToggle: (path: string) => void;
  onOpenFile: (path: string) => void;
}

const Row = memo(function Row({ row, active, onToggle, onOpenFile }: RowProps) {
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
      aria-current={active ? "true" : undefined}
      onClick={() => onOpenFile(node.path)}
    >
      <FileText className="explorer-tree__icon" size={14} aria-hidden />
      <span className="explorer-tree__name">{node.name}</span>
    </button>
  );
});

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
  onToggle: (path: string) => void;
  onOpenFile: (path: string) => void;
}

function VirtualRows({ rows, activePath, onToggle, onOpenFile }: VirtualRowsProps) {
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
          <Row row={row} active={row.node.path === activePath} onToggle={onToggle} onOpenFile={onOpenFile} />
        </li>
      ))}
    </ul>
  );
}
