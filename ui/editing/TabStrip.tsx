// The tab strip: one section per editor group, sharing the width equally
// whatever the division of the editing area below. Each section is one Tab
// stop (its shown tab, and that tab's close button); the arrow keys move
// between its tabs. A section too narrow for its tabs scrolls its shown tab
// into view.

import { FileText, TriangleAlert, X } from "lucide-react";
import { Fragment, memo, useLayoutEffect, useRef, type KeyboardEvent } from "react";
import { shortcutOf } from "../commands/commands";
import type { TabSection } from "./tabSections";
import "./tabStrip.css";

/** A word about a tab's file: it changed on disk, or it is gone from where it was. */
export interface TabNote {
  kind: "changed" | "gone";
  text: string;
}

export interface TabStripProps {
  sections: readonly TabSection[];
  /** Notes by document id; a new map when any of them changes. */
  notes?: ReadonlyMap<string, TabNote>;
  focusedGroupId: string;
  onSelectTab: (groupId: string, docId: string) => void;
  onFocusGroup: (groupId: string) => void;
  onClose: (docId: string) => void;
}

export const TabStrip = memo(function TabStrip({
  sections,
  focusedGroupId,
  onSelectTab,
  onFocusGroup,
  onClose,
  notes,
}: TabStripProps) {
  const numbered = sections.length > 1;
  const stripRef = useRef<HTMLElement>(null);
  const shownKey = sections.map((section) => section.activeDocId ?? "").join(" ");
  const countKey = sections.map((section) => section.docs.length).join(" ");
  useLayoutEffect(() => {
    for (const section of stripRef.current?.querySelectorAll<HTMLElement>(".tab-strip__section") ?? []) {
      const tab = section.querySelector<HTMLElement>(".tab[data-shown]");
      if (tab !== null) scrollIntoSection(section, tab);
    }
  }, [shownKey, countKey]);

  return (
    <nav ref={stripRef} className="tab-strip" aria-label="Documentos abiertos" onKeyDown={moveBetweenTabs}>
      {sections.map((section, index) => (
        <Fragment key={section.groupId}>
          {index > 0 && <div className="tab-strip__divider" aria-hidden="true" />}
          <div
            className="tab-strip__section"
            role="group"
            aria-label={`Pestañas del grupo ${index + 1}`}
            data-group={section.groupId}
            data-focused={section.groupId === focusedGroupId ? "true" : undefined}
            onPointerDown={() => onFocusGroup(section.groupId)}
          >
            {section.docs.length === 0 ? (
              <button
                type="button"
                className="tab-strip__empty"
                title={`${shortcutOf("open")} abre el próximo documento en este grupo`}
                onClick={() => onFocusGroup(section.groupId)}
              >
                Vacío · {shortcutOf("open")} abre aquí
              </button>
            ) : (
              section.docs.map((tab) => {
                const shown = tab.id === section.activeDocId;
                const note = notes?.get(tab.id);
                return (
                  <div
                    key={tab.id}
                    className="tab"
                    data-shown={shown ? "true" : undefined}
                    data-doc={tab.id}
                    data-disk={note?.kind}
                  >
                    <button
                      type="button"
                      className="tab__main"
                      title={note ? `${tab.name} · ${note.text}` : tab.name}
                      tabIndex={shown ? 0 : -1}
                      aria-current={shown ? "page" : undefined}
                      onClick={() => {
                        onFocusGroup(section.groupId);
                        onSelectTab(section.groupId, tab.id);
                      }}
                    >
                      <FileText className="tab__icon" size={13} aria-hidden="true" />
                      <span className="tab__name">{tab.name}</span>
                      {tab.dirty && (
                        <>
                          <span className="tab__dirty" aria-hidden="true" />
                          <span className="sr-only">Cambios sin guardar</span>
                        </>
                      )}
                      {note && (
                        <>
                          <TriangleAlert className="tab__disk" size={12} aria-hidden="true" />
                          <span className="sr-only">{note.text}</span>
                        </>
                      )}
                    </button>
                    <button
                      type="button"
                      className="tab__close"
                      aria-label={numbered ? `Cerrar ${tab.name} en el grupo ${index + 1}` : `Cerrar ${tab.name}`}
                      title={numbered ? `Cerrar ${tab.name} en el grupo ${index + 1}` : `Cerrar ${tab.name}`}
                      tabIndex={shown ? 0 : -1}
                      onClick={() => onClose(tab.id)}
                    >
                      <X size={12} aria-hidden="true" />
                    </button>
                  </div>
                );
              })
            )}
          </div>
        </Fragment>
      ))}
    </nav>
  );
});

/** Scrolls a section sideways just enough to show the whole tab. */
function scrollIntoSection(section: HTMLElement, tab: HTMLElement): void {
  const left = tab.offsetLeft;
  const right = left + tab.offsetWidth;
  if (left < section.scrollLeft) section.scrollLeft = left;
  else if (right > section.scrollLeft + section.clientWidth) section.scrollLeft = right - section.clientWidth;
}

const TAB_MOVES: Record<string, (at: number, count: number) => number> = {
  ArrowRight: (at) => at + 1,
  ArrowLeft: (at) => at - 1,
  Home: () => 0,
  End: (_at, count) => count - 1,
};

/** The arrow keys move the focus between the tabs of one section; Home and End to its ends. */
function moveBetweenTabs(event: KeyboardEvent<HTMLElement>): void {
  const move = TAB_MOVES[event.key];
  const from = (event.target as HTMLElement).closest<HTMLElement>(".tab");
  const section = from?.closest<HTMLElement>(".tab-strip__section");
  if (!move || !from || !section || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const tabs = [...section.querySelectorAll<HTMLElement>(".tab")];
  const target = tabs[move(tabs.indexOf(from), tabs.length)];
  if (target === undefined) return;
  event.preventDefault();
  target.querySelector<HTMLElement>(".tab__main")?.focus();
  scrollIntoSection(section, target);
}
