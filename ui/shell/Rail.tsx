// The application rail: the mark and the window-wide buttons.

import { Moon, PanelLeft, Plus, Search, Settings, Sun } from "lucide-react";
import { memo } from "react";
import { isApplePlatform, shortcutLabel } from "../commands/shortcutLabel";
import type { ResolvedTheme } from "../settings/theme";
import "./Rail.css";

export interface RailProps {
  theme: ResolvedTheme;
  explorerShown: boolean;
  onToggleExplorer: () => void;
  onNewDoc: () => void;
  onToggleTheme: () => void;
  onOpenPreferences: () => void;
}

/** The same key press as the palette's shortcut, sent to the window. */
export function sendPaletteShortcut(): void {
  const apple = isApplePlatform();
  window.dispatchEvent(
    new KeyboardEvent("keydown", { key: "k", code: "KeyK", ctrlKey: !apple, metaKey: apple, bubbles: true, cancelable: true }),
  );
}

export const Rail = memo(function Rail({
  theme,
  explorerShown,
  onToggleExplorer,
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
        title={`Mostrar / ocultar el explorador (${shortcutLabel("\\")})`}
        aria-pressed={explorerShown}
        onClick={onToggleExplorer}
      >
        <PanelLeft size={17} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="rail__button"
        title={`Buscar archivos y comandos (${shortcutLabel("K")})`}
        onClick={sendPaletteShortcut}
      >
        <Search size={17} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="rail__button"
        title={`Nuevo documento (${shortcutLabel("N")})`}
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
        title={`Preferencias (${shortcutLabel(",")})`}
        onClick={onOpenPreferences}
      >
        <Settings size={17} aria-hidden="true" />
      </button>
    </nav>
  );
});
