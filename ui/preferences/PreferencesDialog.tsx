// The preferences: every setting in five sections chosen from a side list.
// Each control writes its setting at once through `onChange`; the dialog shows
// the record it is given, so a change made elsewhere shows here at once.

import { useState, type ReactNode } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import * as Select from "@radix-ui/react-select";
import * as Switch from "@radix-ui/react-switch";
import { Check, ChevronDown, Download, Folder, Pencil, Settings as Gear, Sun } from "lucide-react";
import { SHORTCUT_ROWS, shortcutOf, shortcutRowLabel, type CommandId } from "../commands/commands";
import {
  SETTINGS_VALIDATORS,
  settingsInSection,
  type SettingDescriptor,
  type Settings,
  type SettingsSection,
} from "../settings/settings";
import { SettingRow } from "./SettingRow";
import "./preferences.css";

export type PreferencesSection = "appearance" | "editor" | "files" | "export" | "shortcuts";

export interface PreferencesDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly settings: Settings;
  readonly onChange: (patch: Partial<Settings>) => void;
  readonly currentRoot: string | null;
  readonly onChooseRoot: () => void;
  readonly onExportHtml: () => void;
  readonly onOpenPrint: () => void;
}

const SECTIONS: readonly { id: PreferencesSection; label: string; icon: ReactNode }[] = [
  { id: "appearance", label: "Apariencia", icon: <Sun aria-hidden="true" /> },
  { id: "editor", label: "Editor", icon: <Pencil aria-hidden="true" /> },
  { id: "files", label: "Archivos", icon: <Folder aria-hidden="true" /> },
  { id: "export", label: "Exportación", icon: <Download aria-hidden="true" /> },
  {
    id: "shortcuts",
    label: "Atajos",
    icon: (
      <span aria-hidden="true" className="plumeta-prefs__nav-glyph">
        ⌘
      </span>
    ),
  },
];

/** A note's "{command}" placeholders become that command's shortcut label. */
const noteText = (note: string) => note.replace(/\{([a-z-]+)\}/g, (_m, id: string) => shortcutOf(id as CommandId));

export const PRINT_NOTE = "La impresión abre el documento en el navegador del sistema: elige ahí Imprimir o Guardar como PDF.";

export function PreferencesDialog(props: PreferencesDialogProps) {
  const { open, onOpenChange, settings, onChange } = props;
  const [section, setSection] = useState<PreferencesSection>("appearance");
  const [wasOpen, setWasOpen] = useState(open);
  // Every opening starts on the first section, before anything is painted.
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setSection("appearance");
  }

  /** The row of one setting: a drop-down of its options, or a switch for a boolean. */
  const settingRow = (descriptor: SettingDescriptor) => {
    const { key, title, options } = descriptor;
    const current = settings[key];
    const control =
      options === undefined ? (
        <Switch.Root
          className="plumeta-prefs__switch"
          aria-label={title}
          checked={current === true}
          onCheckedChange={(checked) => onChange({ [key]: checked } as Partial<Settings>)}
        >
          <Switch.Thumb className="plumeta-prefs__switch-thumb" />
        </Switch.Root>
      ) : (
        <Choice
          title={title}
          options={options.map((option) => ({ value: String(option.value), label: option.label }))}
          value={String(current)}
          onChoose={(text) => {
            // The option's own value: a number for the numeric settings.
            const value = options.find((option) => String(option.value) === text)?.value;
            if (value === undefined || !SETTINGS_VALIDATORS[key](value) || value === current) return;
            onChange({ [key]: value } as Partial<Settings>);
          }}
        />
      );
    return (
      <SettingRow key={key} name={title} note={noteText(descriptor.note)}>
        {control}
      </SettingRow>
    );
  };
  const rows = (section: SettingsSection) => settingsInSection(section).map(settingRow);

  const panels: Record<PreferencesSection, ReactNode> = {
    appearance: (
      <>
        <SectionIntro title="Apariencia" intro="Un diseño limpio que respeta la apariencia de tu sistema operativo." />
        {rows("appearance")}
      </>
    ),
    editor: (
      <>
        <SectionIntro title="Editor" intro="Ajustes que cambian la experiencia de escritura sin alterar el Markdown." />
        {rows("editor")}
      </>
    ),
    files: (
      <>
        <SectionIntro title="Archivos" intro="Tu carpeta de trabajo y las operaciones con documentos locales." />
        <SettingRow name="Carpeta raíz" note="Cambia el workspace de Markdown visible en el explorador.">
          {props.currentRoot ? (
            <span className="plumeta-prefs__root" title={props.currentRoot}>
              {props.currentRoot}
            </span>
          ) : (
            <span className="plumeta-prefs__root">Sin carpeta elegida</span>
          )}
          <button type="button" className="plumeta-prefs__button" onClick={props.onChooseRoot}>
            Elegir carpeta…
          </button>
        </SettingRow>
        {rows("files")}
        <p className="plumeta-prefs__notebox">
          El espacio de trabajo y los archivos recientes se guardan en la configuración del sistema de Plumeta. Tus
          documentos siguen en tu disco: nada sale de este equipo.
        </p>
      </>
    ),
    export: (
      <>
        <SectionIntro
          title="Exportación"
          intro="Diferenciamos guardar el archivo fuente, descargar una copia y publicar el resultado."
        />
        {rows("export")}
        <SettingRow
          name="Exportar HTML"
          note="Un solo archivo con estilos, código resaltado y diagramas renderizados."
        >
          <button type="button" className="plumeta-prefs__button" onClick={props.onExportHtml}>
            Exportar ahora
          </button>
        </SettingRow>
        <SettingRow name="Imprimir / Guardar PDF" note="Abre la ventana del sistema para imprimir o guardar como PDF.">
          <button type="button" className="plumeta-prefs__button" onClick={props.onOpenPrint}>
            Abrir impresión
          </button>
        </SettingRow>
        <p className="plumeta-prefs__notebox">
          {PRINT_NOTE}
          {" Descargar Markdown crea una copia .md; exportar no sustituye al documento fuente."}
        </p>
      </>
    ),
    shortcuts: (
      <>
        <SectionIntro title="Atajos" intro="Los atajos usan ⌘ en macOS y Ctrl en Windows y Linux." />
        <table className="plumeta-prefs__shortcuts">
          <tbody>
            {SHORTCUT_ROWS.map((row) => (
              <tr key={row.title}>
                <td>{row.title}</td>
                <td>{shortcutRowLabel(row)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </>
    ),
  };

  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="plumeta-prefs__overlay" />
        <Dialog.Content className="plumeta-prefs" onOpenAutoFocus={focusDialog}>
          <header className="plumeta-prefs__header">
            <Gear aria-hidden="true" className="plumeta-prefs__gear" />
            <div className="plumeta-prefs__heading">
              <Dialog.Title className="plumeta-prefs__title">Preferencias</Dialog.Title>
              <Dialog.Description className="plumeta-prefs__description">
                Personaliza tu espacio de escritura
              </Dialog.Description>
            </div>
            <button
              type="button"
              className="plumeta-prefs__close"
              aria-label="Cerrar ajustes"
              onClick={() => onOpenChange(false)}
            >
              ×
            </button>
          </header>
          <div className="plumeta-prefs__body">
            <nav className="plumeta-prefs__nav" aria-label="Secciones de preferencias">
              {SECTIONS.map((entry) => (
                <button
                  key={entry.id}
                  type="button"
                  className="plumeta-prefs__nav-item"
                  aria-current={entry.id === section ? "true" : undefined}
                  onClick={() => setSection(entry.id)}
                >
                  {entry.icon}
                  {entry.label}
                </button>
              ))}
            </nav>
            <section className="plumeta-prefs__panel" data-panel={section}>
              {panels[section]}
            </section>
          </div>
          <footer className="plumeta-prefs__footer">
            <span className="plumeta-prefs__brand">PLUMETA / LOCAL-FIRST</span>
            <span>Preferencias guardadas en este equipo</span>
          </footer>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** Opening puts the focus on the dialog itself rather than on its first button. */
function focusDialog(event: Event) {
  event.preventDefault();
  (event.currentTarget as HTMLElement | null)?.focus();
}

function SectionIntro({ title, intro }: { title: string; intro: string }) {
  return (
    <>
      <h3 className="plumeta-prefs__section-title">{title}</h3>
      <p className="plumeta-prefs__section-intro">{intro}</p>
    </>
  );
}

interface ChoiceProps {
  readonly title: string;
  readonly options: readonly { readonly value: string; readonly label: string }[];
  readonly value: string;
  readonly onChoose: (value: string) => void;
}

/** A drop-down of labelled options; its value is the setting's text form. */
function Choice({ title, options, value, onChoose }: ChoiceProps) {
  return (
    <Select.Root value={value} onValueChange={onChoose}>
      <Select.Trigger className="plumeta-prefs__select" aria-label={title}>
        <Select.Value />
        <Select.Icon className="plumeta-prefs__select-icon">
          <ChevronDown aria-hidden="true" />
        </Select.Icon>
      </Select.Trigger>
      <Select.Portal>
        <Select.Content className="plumeta-prefs__select-content" position="popper" sideOffset={4}>
          <Select.Viewport>
            {options.map((option) => (
              <Select.Item key={option.value} value={option.value} className="plumeta-prefs__select-item">
                <Select.ItemText>{option.label}</Select.ItemText>
                <Select.ItemIndicator className="plumeta-prefs__select-check">
                  <Check aria-hidden="true" />
                </Select.ItemIndicator>
              </Select.Item>
            ))}
          </Select.Viewport>
        </Select.Content>
      </Select.Portal>
    </Select.Root>
  );
}
