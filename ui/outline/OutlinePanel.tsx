// The outline panel "Esquema": the focused document's headings as a tree.
// A click (or Enter) moves the editor and the preview to the heading; the
// heading whose section the reader is in stays highlighted.
import { X } from "lucide-react";
import { memo, useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useReadingPosition } from "../editing/readingPosition";
import type { HeadingPlace } from "../editing/viewHandles";
import type { FrontMatterDisplay } from "../render/extensions";
import type { OutlineEntry } from "./headings";
import { useOutline } from "./useOutline";
import "./outline.css";

export interface OutlinePanelProps {
  /** The focused document, if any. */
  doc: { readonly id: string; readonly contents: string } | null;
  /** The focused group, whose reading position marks the current heading. */
  groupId: string;
  frontMatter: FrontMatterDisplay;
  onReveal: (place: HeadingPlace) => void;
  onClose: () => void;
}

export function OutlinePanel({ doc, groupId, frontMatter, onReveal, onClose }: OutlinePanelProps) {
  const { tree, index } = useOutline(doc, frontMatter);
  // Read afresh on every render too: the lines move with the text.
  const select = useCallback((line: number | null) => (line === null ? -1 : index.headingAt(line)), [index]);
  const current = useReadingPosition(groupId, doc?.id ?? null, select);
  const reveal = useCallback(
    (at: number) => {
      const place = index.place(at);
      if (place !== null) onReveal(place);
    },
    [index, onReveal],
  );

  let body;
  if (doc === null) body = <p className="outline__message">Ningún documento abierto.</p>;
  else if (tree.length === 0) body = <p className="outline__message">Este documento no tiene títulos.</p>;
  else body = <HeadingTree headings={tree} current={current} onReveal={reveal} />;

  return (
    <aside className="outline" aria-label="Esquema">
      <header className="outline__heading">
        <h2 className="outline__title">ESQUEMA</h2>
        <button type="button" className="outline__close" title="Ocultar el esquema" aria-label="Ocultar el esquema" onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      </header>
      <div className="outline__scroll">{body}</div>
    </aside>
  );
}

interface HeadingTreeProps {
  headings: readonly OutlineEntry[];
  current: number;
  onReveal: (index: number) => void;
}

const HeadingTree = memo(function HeadingTree({ headings, current, onReveal }: HeadingTreeProps) {
  // The one row in the Tab order: the one last moved to, else the current one.
  const [focusIndex, setFocusIndex] = useState<number | null>(null);
  const tabStop = Math.min(focusIndex ?? Math.max(current, 0), headings.length - 1);
  const list = useRef<HTMLUListElement>(null);
  const row = (index: number) => list.current?.children[index] as HTMLElement | undefined;

  // The current heading stays in sight, unless the user is moving in the list.
  useEffect(() => {
    if (current < 0 || list.current?.contains(document.activeElement)) return;
    row(current)?.scrollIntoView?.({ block: "nearest" });
  }, [current]);

  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    let next: number | null = null;
    if (event.key === "ArrowDown") next = Math.min(tabStop + 1, headings.length - 1);
    else if (event.key === "ArrowUp") next = Math.max(tabStop - 1, 0);
    else if (event.key === "Home") next = 0;
    else if (event.key === "End") next = headings.length - 1;
    else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onReveal(tabStop);
      return;
    }
    if (next === null) return;
    event.preventDefault();
    setFocusIndex(next);
    row(next)?.focus();
  };

  return (
    <ul ref={list} className="outline__tree" role="tree" aria-label="Títulos del documento" onKeyDown={onKeyDown}>
      {headings.map((heading, index) => (
        <HeadingRow
          key={index}
          heading={heading}
          index={index}
          current={index === current}
          tabbable={index === tabStop}
          onReveal={onReveal}
          onFocusRow={setFocusIndex}
        />
      ))}
    </ul>
  );
});

interface HeadingRowProps {
  heading: OutlineEntry;
  index: number;
  current: boolean;
  tabbable: boolean;
  onReveal: (index: number) => void;
  onFocusRow: (index: number) => void;
}

const HeadingRow = memo(function HeadingRow({ heading, index, current, tabbable, onReveal, onFocusRow }: HeadingRowProps) {
  const title = heading.text === "" ? "(sin título)" : heading.text;
  return (
    <li
      role="treeitem"
      aria-level={heading.depth + 1}
      aria-selected={current}
      aria-current={current ? "location" : undefined}
      tabIndex={tabbable ? 0 : -1}
      className={`outline__row${current ? " outline__row--current" : ""}`}
      style={{ paddingInlineStart: `${10 + heading.depth * 12}px` }}
      title={title}
      data-level={heading.level}
      onFocus={() => onFocusRow(index)}
      onClick={() => onReveal(index)}
    >
      <span className="outline__level" aria-hidden="true">
        H{heading.level}
      </span>
      <span className="outline__text">{title}</span>
    </li>
  );
});
