// The outline panel "Esquema": the focused document's headings as a tree.
// A click (or Enter) moves the editor and the preview to the heading; the
// heading whose section the reader is in stays highlighted. A heading with
// subheadings folds them away (its arrow, or the Left and Right keys).
import { ChevronRight, X } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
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

/**
 * A heading's name for its folded state: its level, its title and how many
 * same headings come before it, so that typing elsewhere keeps it folded.
 */
function foldKeys(headings: readonly OutlineEntry[]): string[] {
  const seen = new Map<string, number>();
  return headings.map((heading) => {
    const name = `${heading.level}:${heading.text}`;
    const nth = seen.get(name) ?? 0;
    seen.set(name, nth + 1);
    return `${name}:${nth}`;
  });
}

/** Which rows a folded heading above them hides. */
function hiddenRows(headings: readonly OutlineEntry[], folded: (index: number) => boolean): boolean[] {
  let foldedDepth: number | null = null;
  return headings.map((heading, index) => {
    if (foldedDepth !== null && heading.depth > foldedDepth) return true;
    foldedDepth = folded(index) ? heading.depth : null;
    return false;
  });
}

const hasChildren = (headings: readonly OutlineEntry[], index: number) =>
  (headings[index + 1]?.depth ?? -1) > headings[index]!.depth;

const HeadingTree = memo(function HeadingTree({ headings, current: reading, onReveal }: HeadingTreeProps) {
  const [foldedKeys, setFoldedKeys] = useState<ReadonlySet<string>>(() => new Set());
  const keys = useMemo(() => foldKeys(headings), [headings]);
  const isFolded = useCallback(
    (index: number) => hasChildren(headings, index) && foldedKeys.has(keys[index]!),
    [headings, keys, foldedKeys],
  );
  const hidden = useMemo(() => hiddenRows(headings, isFolded), [headings, isFolded]);
  // A heading inside a folded one marks the folded one instead.
  let current = reading;
  while (current > 0 && hidden[current]) current--;
  // Stable while nothing folds, so that the rows' memo holds while typing.
  const fold = useCallback(
    (index: number, folded: boolean) => {
      if (!hasChildren(headings, index) || isFolded(index) === folded) return;
      setFoldedKeys((before) => {
        const after = new Set(before);
        if (folded) after.add(keys[index]!);
        else after.delete(keys[index]!);
        return after;
      });
    },
    [headings, keys, isFolded],
  );

  // The one row in the Tab order: the one last moved to, else the current one.
  const [focusIndex, setFocusIndex] = useState<number | null>(null);
  let tabStop = Math.min(focusIndex ?? Math.max(current, 0), headings.length - 1);
  while (tabStop > 0 && hidden[tabStop]) tabStop--;
  const list = useRef<HTMLUListElement>(null);
  const row = (index: number) => list.current?.children[index] as HTMLElement | undefined;

  // The current heading stays in sight, unless the user is moving in the
  // list. Once the frame is drawn: the page is laid out then, whereas now,
  // in a keystroke's frame, scrolling would lay out the whole page first.
  useEffect(() => {
    if (current < 0) return;
    let live = true;
    const frame = requestAnimationFrame(() =>
      setTimeout(() => {
        if (live && !list.current?.contains(document.activeElement)) row(current)?.scrollIntoView?.({ block: "nearest" });
      }, 0),
    );
    return () => {
      live = false;
      cancelAnimationFrame(frame);
    };
  }, [current]);

  // The next row shown from `index` in `step` direction, or `index` itself.
  const shownFrom = (index: number, step: 1 | -1) => {
    for (let at = index + step; at >= 0 && at < headings.length; at += step) if (!hidden[at]) return at;
    return index;
  };

  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    let next: number | null = null;
    if (event.key === "ArrowDown") next = shownFrom(tabStop, 1);
    else if (event.key === "ArrowUp") next = shownFrom(tabStop, -1);
    else if (event.key === "Home") next = 0;
    else if (event.key === "End") next = hidden[headings.length - 1] ? shownFrom(headings.length - 1, -1) : headings.length - 1;
    else if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
      event.preventDefault();
      fold(tabStop, event.key === "ArrowLeft");
      return;
    } else if (event.key === "Enter" || event.key === " ") {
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
          folded={hasChildren(headings, index) ? isFolded(index) : null}
          hidden={hidden[index]!}
          onReveal={onReveal}
          onFocusRow={setFocusIndex}
          onFold={fold}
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
  /** null: no subheadings to fold. */
  folded: boolean | null;
  hidden: boolean;
  onReveal: (index: number) => void;
  onFocusRow: (index: number) => void;
  onFold: (index: number, folded: boolean) => void;
}

const HeadingRow = memo(function HeadingRow({
  heading,
  index,
  current,
  tabbable,
  folded,
  hidden,
  onReveal,
  onFocusRow,
  onFold,
}: HeadingRowProps) {
  const title = heading.text === "" ? "(sin título)" : heading.text;
  return (
    <li
      role="treeitem"
      hidden={hidden}
      aria-level={heading.depth + 1}
      aria-selected={current}
      aria-current={current ? "location" : undefined}
      aria-expanded={folded === null ? undefined : !folded}
      tabIndex={tabbable ? 0 : -1}
      className={`outline__row${current ? " outline__row--current" : ""}`}
      style={{ paddingInlineStart: `${10 + heading.depth * 12}px` }}
      title={title}
      data-level={heading.level}
      onFocus={() => onFocusRow(index)}
      onClick={() => onReveal(index)}
    >
      {folded === null ? (
        <span className="outline__fold outline__fold--none" aria-hidden="true" />
      ) : (
        <span
          className={`outline__fold${folded ? "" : " outline__fold--open"}`}
          title={folded ? "Mostrar los subtítulos" : "Ocultar los subtítulos"}
          aria-hidden="true"
          onClick={(event) => {
            event.stopPropagation();
            onFold(index, !folded);
          }}
        >
          <ChevronRight size={12} />
        </span>
      )}
      <span className="outline__level" aria-hidden="true">
        H{heading.level}
      </span>
      <span className="outline__text">{title}</span>
    </li>
  );
});
