// The command palette: a modal search box over the whole window, opened and
// closed with Ctrl/⌘+K. One query filters the open documents and the
// workspace files; six actions are always offered beside them.
//
// The list is drawn by hand rather than by a command-list widget: a workspace
// may hold tens of thousands of files and there is no limit on the entries, so
// only the rows inside the scrolled window are on the page. Every row has a
// fixed height, which makes each entry's position a matter of arithmetic.

import { memo, useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { KeyboardEvent as ReactKeyboardEvent, ReactNode, RefObject } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import { FileText, Search } from "lucide-react";
import { commandById, commandForKey } from "../commands/commands";
import { shortcutLabel } from "../commands/shortcutLabel";
import {
  fileLabel,
  filterPalette,
  type PaletteAction,
  type PaletteActionId,
  type PaletteDoc,
  type PaletteResult,
} from "./filterPalette";
import "./palette.css";

export interface CommandPaletteProps {
  readonly docs: readonly PaletteDoc[];
  readonly files: readonly string[];
  readonly onSelectDoc: (id: string) => void;
  readonly onOpenFile: (path: string) => void;
  /** Runs a command of the table that the palette lists among its actions. */
  readonly onRunCommand: (id: PaletteActionId) => void;
}

export const PALETTE_TITLE = "Paleta de comandos";
export const PALETTE_DESCRIPTION = "Busca un documento abierto, un archivo del espacio de trabajo o una acción de Plumeta.";
export const PALETTE_FIELD_LABEL = "Buscar archivos, documentos y comandos";
export const PALETTE_PLACEHOLDER = "Buscar documentos, archivos o >comandos…";

// Sizes in CSS pixels; palette.css gives the rows exactly these heights.
export const ROW_HEIGHT = 34;
export const HEADING_HEIGHT = 28;
export const LIST_PADDING = 4;
/** The list's greatest height (18rem); used until the list has been measured. */
const LIST_MAX_HEIGHT = 288;
/** Rows drawn beyond each edge of the visible window. */
const OVERSCAN = 8;
/**
 * From this many files on, a keystroke's frame shows the field alone and the
 * list follows once that frame is painted: searching and drawing the list
 * then costs more than the frame itself. Below it, both go in one frame.
 */
export const DEFER_LIST_FROM = 5000;

const actionIcons = new Map<PaletteActionId, ReactNode>();
function actionIcon(id: PaletteActionId): ReactNode {
  let icon = actionIcons.get(id);
  if (icon === undefined) {
    const Icon = commandById(id).palette?.icon;
    icon = <span className="plumeta-palette__icon">{Icon && <Icon aria-hidden="true" />}</span>;
    actionIcons.set(id, icon);
  }
  return icon;
}

const DOC_ICON = <FileText aria-hidden="true" className="plumeta-palette__icon plumeta-palette__icon--doc" />;
const FILE_ICON = <FileText aria-hidden="true" className="plumeta-palette__icon" />;

type GroupKind = "docs" | "files" | "actions";

interface PaletteRowProps {
  readonly id: string;
  readonly index: number;
  readonly selected: boolean;
  readonly value: string;
  readonly label: string;
  readonly detail: string | null;
  readonly icon: ReactNode;
  readonly shortcut: string | null;
  readonly onHover: (index: number) => void;
  readonly onChoose: (index: number) => void;
}

const PaletteRow = memo(function PaletteRow(props: PaletteRowProps) {
  const { index, selected, onHover, onChoose } = props;
  return (
    <div
      id={props.id}
      role="option"
      aria-selected={selected}
      data-selected={selected}
      data-value={props.value}
      className="plumeta-palette__entry"
      onPointerMove={selected ? undefined : () => onHover(index)}
      onClick={() => onChoose(index)}
    >
      {props.icon}
      <span className="plumeta-palette__label">{props.label}</span>
      {props.detail !== null && <span className="plumeta-palette__detail">{props.detail}</span>}
      {props.shortcut !== null && <kbd className="plumeta-palette__shortcut">{props.shortcut}</kbd>}
    </div>
  );
});

interface Section {
  readonly kind: GroupKind;
  readonly heading: string;
  /** Flat index of the section's first entry. */
  readonly start: number;
  readonly count: number;
  /** Offset of the heading from the top of the list's content. */
  readonly top: number;
}

interface Layout {
  readonly sections: readonly Section[];
  readonly total: number;
  readonly height: number;
}

const HEADINGS: Record<GroupKind, string> = { docs: "DOCUMENTOS", files: "ARCHIVOS", actions: "ACCIONES" };

function layoutOf(result: PaletteResult): Layout {
  const counts: [GroupKind, number][] = [
    ["docs", result.docs.length],
    ["files", result.files.length],
    ["actions", result.actions.length],
  ];
  const sections: Section[] = [];
  let start = 0;
  let top = LIST_PADDING;
  for (const [kind, count] of counts) {
    if (count === 0 && kind !== "actions") continue;
    sections.push({ kind, heading: HEADINGS[kind], start, count, top });
    start += count;
    top += HEADING_HEIGHT + count * ROW_HEIGHT;
  }
  return { sections, total: start, height: top + LIST_PADDING };
}

function sectionOf(layout: Layout, index: number): Section | undefined {
  return layout.sections.find((s) => index >= s.start && index < s.start + s.count);
}

/** Top and bottom offsets of an entry, counting its heading when it is the first of its group. */
function entryExtent(layout: Layout, index: number): { top: number; bottom: number } | null {
  const section = sectionOf(layout, index);
  if (section === undefined) return null;
  const local = index - section.start;
  const rowTop = section.top + HEADING_HEIGHT + local * ROW_HEIGHT;
  return { top: local === 0 ? section.top : rowTop, bottom: rowTop + ROW_HEIGHT };
}

/** The entry a navigation key leads to, or null for a key that is not one. */
function nextHighlight(
  layout: Layout,
  current: number,
  event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey">,
): number | null {
  const last = layout.total - 1;
  if (last < 0) return null;
  const clamp = (i: number) => Math.max(0, Math.min(last, i));
  const key = event.key;
  const lower = key.length === 1 ? key.toLowerCase() : key;

  const groupJump = (direction: 1 | -1): number => {
    const here = layout.sections.findIndex((s) => current >= s.start && current < s.start + s.count);
    const target = layout.sections
      .slice(direction > 0 ? here + 1 : 0, direction > 0 ? undefined : Math.max(0, here))
      .filter((s) => s.count > 0);
    const group = direction > 0 ? target[0] : target[target.length - 1];
    return group === undefined ? clamp(current + direction) : group.start;
  };
  const down = (): number => (event.metaKey ? last : event.altKey ? groupJump(1) : clamp(current + 1));
  const up = (): number => (event.metaKey ? 0 : event.altKey ? groupJump(-1) : clamp(current - 1));

  switch (lower) {
    case "ArrowDown":
      return down();
    case "ArrowUp":
      return up();
    case "n":
    case "j":
      return event.ctrlKey ? down() : null;
    case "p":
    case "k":
      return event.ctrlKey ? up() : null;
    case "Home":
      return 0;
    case "End":
      return last;
    default:
      return null;
  }
}

function isPaletteKey(event: KeyboardEvent): boolean {
  return commandForKey(event)?.id === "palette";
}

export function CommandPalette(props: CommandPaletteProps) {
  const [open, setOpen] = useState(false);
  const openRef = useRef(false);
  // The latest inputs, read when an entry is chosen.
  const propsRef = useRef(props);
  propsRef.current = props;

  const setShown = useCallback((next: boolean) => {
    openRef.current = next;
    setOpen(next);
  }, []);
  const close = useCallback(() => setShown(false), [setShown]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteKey(event)) return;
      event.preventDefault();
      setShown(!openRef.current);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [setShown]);

  const inputRef = useRef<HTMLInputElement>(null);
  const focusField = useCallback((event: Event) => {
    event.preventDefault();
    inputRef.current?.focus();
  }, []);

  // The query, the highlight and the scroll position live in the body, which
  // exists only while the palette is open: every closing empties the query.
  return (
    <Dialog.Root open={open} onOpenChange={setShown}>
      <Dialog.Portal>
        <Dialog.Overlay className="plumeta-palette__overlay" />
        <Dialog.Content className="plumeta-palette" onOpenAutoFocus={focusField}>
          <Dialog.Title className="plumeta-sr-only">{PALETTE_TITLE}</Dialog.Title>
          <Dialog.Description className="plumeta-sr-only">{PALETTE_DESCRIPTION}</Dialog.Description>
          <PaletteBody docs={props.docs} files={props.files} propsRef={propsRef} inputRef={inputRef} onClose={close} />
          <div className="plumeta-palette__footer">
            <kbd>↑↓ navegar</kbd>
            <span aria-hidden="true">·</span>
            <kbd>↵ abrir</kbd>
            <span aria-hidden="true">·</span>
            <kbd>esc cerrar</kbd>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

interface PaletteBodyProps {
  readonly docs: readonly PaletteDoc[];
  readonly files: readonly string[];
  readonly propsRef: { readonly current: CommandPaletteProps };
  readonly inputRef: RefObject<HTMLInputElement | null>;
  readonly onClose: () => void;
}

const PaletteBody = memo(function PaletteBody({ docs, files, propsRef, inputRef, onClose }: PaletteBodyProps) {
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(0);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewport, setViewport] = useState(LIST_MAX_HEIGHT);
  const listRef = useRef<HTMLDivElement | null>(null);
  /** Set when the highlight moved by key or by opening, so it is scrolled into view. */
  const revealRef = useRef(true);
  const baseId = useId();
  const listId = `${baseId}-list`;
  const inputId = `${baseId}-input`;

  const deferList = files.length >= DEFER_LIST_FROM;
  const [late, setLate] = useState(query);
  const listed = deferList ? late : query;
  useEffect(() => {
    if (!deferList || late === query) return;
    // A task queued from a frame's callbacks runs once that frame is drawn.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setLate(query), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [deferList, late, query]);
  const result = useMemo(() => filterPalette(listed, docs, files), [listed, docs, files]);
  const layout = useMemo(() => layoutOf(result), [result]);
  const current = Math.min(highlight, layout.total - 1);
  /** The list for the query as typed, even when the deferred one is not drawn yet. */
  const latest = (): { result: PaletteResult; layout: Layout } => {
    if (listed === query) return { result, layout };
    const fresh = filterPalette(query, docs, files);
    return { result: fresh, layout: layoutOf(fresh) };
  };

  const onQuery = (text: string) => {
    setQuery(text);
    setHighlight(0);
    revealRef.current = true;
  };

  const choose = (index: number, { result, layout }: { result: PaletteResult; layout: Layout }) => {
    const section = sectionOf(layout, index);
    if (section === undefined) return;
    const local = index - section.start;
    const p = propsRef.current;
    let run: () => void;
    if (section.kind === "docs") {
      const doc = result.docs[local] as PaletteDoc;
      run = () => p.onSelectDoc(doc.id);
    } else if (section.kind === "files") {
      const path = result.files[local] as string;
      run = () => p.onOpenFile(path);
    } else {
      const action = result.actions[local] as PaletteAction;
      run = () => p.onRunCommand(action.id);
    }
    onClose();
    run();
  };

  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const native = event.nativeEvent;
    if (native.isComposing || native.keyCode === 229) return;
    if (event.key !== "Enter" && nextHighlight(layout, current, native) === null) return;
    // Keys pressed before the list caught up act on the list for what is typed.
    const shown = latest();
    const at = Math.min(highlight, shown.layout.total - 1);
    if (event.key === "Enter") {
      event.preventDefault();
      if (at >= 0) choose(at, shown);
      return;
    }
    const next = nextHighlight(shown.layout, at, native);
    if (next === null) return;
    event.preventDefault();
    // The palette's navigation keys are its own: Ctrl+N must move the
    // highlight, not also reach the window and make a new document. Only the
    // palette's key goes on to the window, where it closes the palette.
    if (!isPaletteKey(native)) event.stopPropagation();
    setHighlight(next);
    revealRef.current = true;
  };

  // Scroll the highlighted entry into view, as little as needed, before paint.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list === null) return;
    const height = list.clientHeight > 0 ? list.clientHeight : LIST_MAX_HEIGHT;
    if (height !== viewport) setViewport(height);
    if (!revealRef.current) return;
    revealRef.current = false;
    const extent = entryExtent(layout, current);
    if (extent === null) return;
    let target = list.scrollTop;
    if (extent.top < target) target = extent.top;
    else if (extent.bottom > target + height) target = extent.bottom - height;
    if (target !== list.scrollTop) list.scrollTop = target;
    if (target !== scrollTop) setScrollTop(target);
  });

  const setList = useCallback((node: HTMLDivElement | null) => {
    listRef.current = node;
  }, []);

  const windowTop = scrollTop - OVERSCAN * ROW_HEIGHT;
  const windowBottom = scrollTop + viewport + OVERSCAN * ROW_HEIGHT;

  // Rows call back by index; the handlers stay the same across renders so
  // that a keystroke re-renders only the rows whose content changed.
  // A click picks from the list as drawn.
  const chooseDrawn = (index: number) => choose(index, { result, layout });
  const chooseRef = useRef(chooseDrawn);
  chooseRef.current = chooseDrawn;
  const onRowHover = useCallback((index: number) => setHighlight(index), []);
  const onRowChoose = useCallback((index: number) => chooseRef.current(index), []);

  const renderEntry = (kind: GroupKind, index: number, local: number): ReactNode => {
    let value: string;
    let label: string;
    let detail: string | null;
    let icon: ReactNode;
    let shortcut: string | null = null;
    if (kind === "docs") {
      const doc = result.docs[local] as PaletteDoc;
      value = `doc:${doc.id}`;
      label = doc.name;
      detail = doc.path === "" ? null : doc.path;
      icon = DOC_ICON;
    } else if (kind === "files") {
      const path = result.files[local] as string;
      value = `file:${path}`;
      label = fileLabel(path);
      detail = path;
      icon = FILE_ICON;
    } else {
      const action = result.actions[local] as PaletteAction;
      value = `action:${action.id}`;
      label = action.label;
      detail = null;
      icon = actionIcon(action.id);
      shortcut = action.key === null ? null : shortcutLabel(action.key);
    }
    return (
      <PaletteRow
        key={index}
        id={`${baseId}-entry-${index}`}
        index={index}
        selected={index === current}
        value={value}
        label={label}
        detail={detail}
        icon={icon}
        shortcut={shortcut}
        onHover={onRowHover}
        onChoose={onRowChoose}
      />
    );
  };

  const renderSection = (section: Section): ReactNode => {
    const rowsTop = section.top + HEADING_HEIGHT;
    const first = Math.max(0, Math.floor((windowTop - rowsTop) / ROW_HEIGHT));
    const end = Math.min(section.count, Math.ceil((windowBottom - rowsTop) / ROW_HEIGHT));
    const rows: ReactNode[] = [];
    for (let local = first; local < end; local += 1) {
      rows.push(renderEntry(section.kind, section.start + local, local));
    }
    const headingId = `${baseId}-${section.kind}`;
    return (
      <div key={section.kind} className="plumeta-palette__group" data-group={section.kind}>
        <div className="plumeta-palette__heading" id={headingId} aria-hidden="true">
          {section.heading}
        </div>
        <div role="group" aria-labelledby={headingId} style={{ height: section.count * ROW_HEIGHT }}>
          {end > first && <div style={{ height: first * ROW_HEIGHT }} />}
          {rows}
        </div>
      </div>
    );
  };

  return (
    <div className="plumeta-palette__body" onKeyDown={onKeyDown}>
      <div className="plumeta-palette__field">
        <Search aria-hidden="true" className="plumeta-palette__magnifier" />
        <label htmlFor={inputId} className="plumeta-sr-only">
          {PALETTE_FIELD_LABEL}
        </label>
        <input
          ref={inputRef}
          id={inputId}
          type="text"
          role="combobox"
          aria-label={PALETTE_FIELD_LABEL}
          aria-expanded="true"
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={current >= 0 ? `${baseId}-entry-${current}` : undefined}
          placeholder={PALETTE_PLACEHOLDER}
          autoComplete="off"
          autoCorrect="off"
          autoCapitalize="off"
          spellCheck={false}
          value={query}
          onChange={(event) => onQuery(event.target.value)}
        />
      </div>
      <div
        ref={setList}
        id={listId}
        role="listbox"
        aria-label={PALETTE_FIELD_LABEL}
        tabIndex={-1}
        aria-busy={listed !== query}
        className="plumeta-palette__list"
        onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
      >
        <div style={{ minHeight: layout.height }} className="plumeta-palette__content">
          {layout.sections.map(renderSection)}
        </div>
      </div>
    </div>
  );
});
