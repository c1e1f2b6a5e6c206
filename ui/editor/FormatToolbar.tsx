// The formatting toolbar of a document view.
import { CodeXml, Link } from "lucide-react";
import { Fragment, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { shortcutOf } from "../commands/commands";
import type { FormatKind } from "./formatText";
import "./editor.css";

interface Tool {
  kind: FormatKind;
  label: string;
  face: ReactNode;
}

interface ToolGroup {
  label: string;
  tools: Tool[];
}

function toolGroups(): ToolGroup[] {
  return [
    {
      label: "Énfasis",
      tools: [
        { kind: "bold", label: `Negrita (${shortcutOf("bold")})`, face: <b>B</b> },
        { kind: "italic", label: `Cursiva (${shortcutOf("italic")})`, face: <b><i>I</i></b> },
        { kind: "strike", label: "Tachado", face: <b><s>S</s></b> },
      ],
    },
    {
      label: "Bloques en línea",
      tools: [
        { kind: "h2", label: "Título H2", face: "H2" },
        { kind: "link", label: "Enlace", face: <Link size={14} aria-hidden="true" /> },
        { kind: "code", label: "Código en línea", face: <CodeXml size={14} aria-hidden="true" /> },
      ],
    },
    {
      label: "Estructura",
      tools: [
        { kind: "list", label: "Lista", face: "☷" },
        { kind: "task", label: "Lista de tareas", face: "☑" },
        { kind: "table", label: "Tabla", face: "▦" },
        { kind: "mermaid", label: "Diagrama Mermaid", face: "◇" },
      ],
    },
  ];
}

/** Whether the web view moves focus inside `focusgroup` containers by itself. */
export function hasNativeFocusgroup(): boolean {
  return typeof HTMLElement !== "undefined" && "focusGroup" in HTMLElement.prototype;
}

export interface FormatToolbarProps {
  onFormat: (kind: FormatKind) => void;
  disabled?: boolean;
}

export function FormatToolbar({ onFormat, disabled = false }: FormatToolbarProps) {
  const groups = toolGroups();
  const kinds = groups.flatMap((g) => g.tools.map((t) => t.kind));
  const roving = !hasNativeFocusgroup();
  const [current, setCurrent] = useState<FormatKind>(kinds[0]!);
  const barRef = useRef<HTMLDivElement>(null);

  const buttons = () => Array.from(barRef.current?.querySelectorAll<HTMLButtonElement>("button[data-tool]") ?? []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!roving) return;
    const list = buttons();
    const index = list.findIndex((b) => b === document.activeElement);
    if (index < 0) return;
    const rtl = getComputedStyle(event.currentTarget).direction === "rtl";
    let next: number;
    switch (event.key) {
      case "ArrowRight":
        next = index + (rtl ? -1 : 1);
        break;
      case "ArrowLeft":
        next = index + (rtl ? 1 : -1);
        break;
      case "Home":
        next = 0;
        break;
      case "End":
        next = list.length - 1;
        break;
      default:
        return;
    }
    event.preventDefault();
    list[(next + list.length) % list.length]!.focus();
  };

  return (
    <div
      ref={barRef}
      className="plumeta-format-toolbar"
      role="toolbar"
      aria-label="Formato de Markdown"
      {...{ focusgroup: "toolbar wrap" }}
      aria-disabled={disabled || undefined}
      onKeyDown={onKeyDown}
    >
      {groups.map((group, gi) => (
        <Fragment key={group.label}>
          {gi > 0 && <div className="plumeta-format-toolbar__separator" role="separator" aria-orientation="vertical" />}
          <fieldset className="plumeta-format-toolbar__group" aria-label={group.label}>
            {group.tools.map((tool) => (
              <button
                key={tool.kind}
                type="button"
                className="plumeta-format-toolbar__button"
                data-tool={tool.kind}
                title={tool.label}
                aria-label={tool.label}
                aria-disabled={disabled ? "true" : undefined}
                tabIndex={roving ? (tool.kind === current ? 0 : -1) : undefined}
                onFocus={() => setCurrent(tool.kind)}
                onClick={() => {
                  if (!disabled) onFormat(tool.kind);
                }}
              >
                {tool.face}
              </button>
            ))}
          </fieldset>
        </Fragment>
      ))}
    </div>
  );
}
