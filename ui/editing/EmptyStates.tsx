// What a group shows without a document.

import { shortcutOf } from "../commands/commands";

/** An empty group beside another group. */
export function FreeGroupCard() {
  return (
    <div className="empty-state">
      <div className="empty-state__card">
        <p className="empty-state__title">Este editor está libre</p>
        <p className="empty-state__text">
          Abre un archivo con {shortcutOf("open")} o elige uno del explorador; se abrirá en este editor.
        </p>
        <p className="empty-state__hint">{shortcutOf("split")} divide el área en dos editores.</p>
      </div>
    </div>
  );
}

/** The only group, empty. */
export function NoDocument() {
  return (
    <div className="empty-state">
      <div className="empty-state__plain">
        <h2 className="empty-state__heading">Ningún documento abierto</h2>
        <p className="empty-state__text">
          Abre un archivo con {shortcutOf("open")} o crea uno nuevo con {shortcutOf("new")}.
        </p>
      </div>
    </div>
  );
}
