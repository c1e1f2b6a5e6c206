// The tab strip: one section per editor group, sharing the width equally
// whatever the division of the editing area below.

import { FileText, TriangleAlert, X } from "lucide-react";
import { Fragment, memo } from "react";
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
  return (
    <nav className="tab-strip" aria-label="Documentos abiertos">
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
