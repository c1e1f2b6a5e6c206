// The three view modes of a group, as toggle buttons.

import { Columns2, Eye, Pencil, type LucideIcon } from "lucide-react";
import type { ViewMode } from "../groups/groups";

const MODES: readonly { mode: ViewMode; text: string; title: string; Icon: LucideIcon }[] = [
  { mode: "editor", text: "Editor", title: "Solo editor", Icon: Pencil },
  { mode: "split", text: "Split", title: "Vista dividida", Icon: Columns2 },
  { mode: "preview", text: "Preview", title: "Solo vista previa", Icon: Eye },
];

export interface ViewModeSwitchProps {
  mode: ViewMode;
  onModeChange: (mode: ViewMode) => void;
}

export function ViewModeSwitch({ mode, onModeChange }: ViewModeSwitchProps) {
  return (
    <div className="view-mode-switch" role="group" aria-label="Vista del editor">
      {MODES.map(({ mode: choice, text, title, Icon }) => (
        <button
          key={choice}
          type="button"
          className="view-mode-switch__button"
          title={title}
          aria-pressed={choice === mode}
          aria-label={text}
          data-mode={choice}
          onClick={() => onModeChange(choice)}
        >
          <Icon size={13} aria-hidden="true" />
          <span className="view-mode-switch__text">{text}</span>
        </button>
      ))}
    </div>
  );
}
