// The main column's header: where the focused document lives, whether it is
// saved, and the open and save buttons.

import { FolderOpen } from "lucide-react";
import { Fragment, memo } from "react";
import { shortcutOf } from "../commands/commands";
import type { Breadcrumbs } from "./breadcrumbs";
import "./Header.css";

export interface HeaderProps {
  /** Null without a focused document. */
  breadcrumbs: Breadcrumbs | null;
  dirty: boolean;
  canSave: boolean;
  onOpen: () => void;
  onSave: () => void;
}

export const Header = memo(function Header({ breadcrumbs, dirty, canSave, onOpen, onSave }: HeaderProps) {
  return (
    <header className="header">
      <div className="header__crumbs">
        {breadcrumbs === null ? (
          "Ningún documento"
        ) : (
          <>
            {breadcrumbs.rootName !== undefined && <span>{breadcrumbs.rootName}</span>}
            {breadcrumbs.folders.map((folder, index) => (
              <Fragment key={index}>
                <Separator />
                <span>{folder}</span>
              </Fragment>
            ))}
            <Separator />
            <b className="header__file">{breadcrumbs.fileName}</b>
          </>
        )}
      </div>
      <div className="header__actions">
        <span className="save-badge" data-dirty={dirty ? "true" : undefined}>
          <span className="save-badge__dot" aria-hidden="true" />
          {dirty ? "Sin guardar" : "Guardado"}
        </span>
        <button type="button" className="header__open" onClick={onOpen}>
          <FolderOpen size={14} aria-hidden="true" />
          Abrir
        </button>
        <button type="button" className="header__save" disabled={!canSave} onClick={onSave}>
          Guardar
          <span className="header__shortcut">{shortcutOf("save")}</span>
        </button>
      </div>
    </header>
  );
});

function Separator() {
  return (
    <span className="header__sep" aria-hidden="true">
      ›
    </span>
  );
}
