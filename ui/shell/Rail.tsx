// The application rail: the mark and the window-wide buttons.

import { ListTree, Moon, PanelLeft, Plus, Search, Settings, Sun } from "lucide-react";
import { memo } from "react";
import { commandById, shortcutOf } from "../commands/commands";
import { isApplePlatform } from "../commands/shortcutLabel";
import type { ResolvedTheme } from "../settings/theme";
import "./Rail.css";

export interface RailProps {
  theme: ResolvedTheme;
  explorerShown: boolean;
  onToggleExplorer: () => void;
  outlineShown: boolean;
  onToggleOutline: () => void;
  onNewDoc: () => void;
  onToggleTheme: () => void;
  onOpenPreferences: () => void;
}

/** The same key press as the palette's shortcut, sent to the window. */
export function sendPaletteShortcut(): void {
  const apple = isApplePlatform();
  const key = commandById("palette").keys?.[0] ?? "";
  window.dispatchEvent(
    new KeyboardEvent("keydown", {
      key,
      code: `Key${key.toUpperCase()}`,
      ctrlKey: !apple,
      metaKey: apple,
      bubbles: true,
      cancelable: true,
    }),
  );
}

export const Rail = memo(function Rail({
  theme,
  explorerShown,
  onToggleExplorer,
  outlineShown,
  onToggleOutline,
  onNewDoc,
  onToggleTheme,
  onOpenPreferences,
}: RailProps) {
  const dark = theme === "dark";
  return (
    <nav className="rail" aria-label="Barra de Plumeta">
      <img
        className="rail__mark"
        src={dark ? "/plumeta-mark-white.svg" : "/plumeta-mark-black.svg"}
        width={34}
        height={34}
        alt="Plumeta"
      />
      <button
        type="button"
        className="rail__button"
        title={`Mostrar / ocultar el explorador (${shortcutOf("sidebar")})`}
        aria-pressed={explorerShown}
        onClick={onToggleExplorer}
      >
        <PanelLeft size={17} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="rail__button"
        title={`Mostrar / ocultar el esquema (${shortcutOf("outline")})`}
        aria-pressed={outlineShown}
        onClick={onToggleOutline}
      >
        <ListTree size={17} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="rail__button"
        title={`Buscar archivos y comandos (${shortcutOf("palette")})`}
        onClick={sendPaletteShortcut}
      >
        <Search size={17} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="rail__button"
        title={`Nuevo documento (${shortcutOf("new")})`}
        onClick={onNewDoc}
      >
        <Plus size={18} aria-hidden="true" />
      </button>
      <div className="rail__space" />
      <button type="button" className="rail__button" title={dark ? "Tema claro" : "Tema oscuro"} onClick={onToggleTheme}>
        {dark ? <Sun size={17} aria-hidden="true" /> : <Moon size={17} aria-hidden="true" />}
      </button>
      <button
        type="button"
        className="rail__button"
        title={`Preferencias (${shortcutOf("settings")})`}
        onClick={onOpenPreferences}
      >
        <Settings size={17} aria-hidden="true" />
      </button>
    </nav>
  );
});
