// The preferences: every setting in five sections chosen from a side list.
// Each control writes its setting at once through `onChange`; the dialog shows
// the record it is given, so a change made elsewhere shows here at once.

import { useState, type ReactNode } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import * as Select from "@radix-ui/react-select";
import * as Switch from "@radix-ui/react-switch";
import { Check, ChevronDown, Download, Folder, Pencil, Settings as Gear, Sun } from "lucide-react";
import { SHORTCUT_ROWS, shortcutOf, shortcutRowLabel } from "../commands/commands";
import {
  EDITOR_FONT_SIZES,
  PREVIEW_FONT_SIZES,
  SETTINGS_VALIDATORS,
  TAB_WIDTHS,
  ZOOM_STEPS,
  type Settings,
  type SettingsKey,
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

interface Option {
  readonly value: string;
  readonly label: string;
}

const numbered = (values: readonly number[], suffix: string): Option[] =>
  values.map((n) => ({ value: String(n), label: `${n}${suffix}` }));

type ChoiceKey = Exclude<SettingsKey, "lineNumbers" | "wordWrap" | "spellcheck" | "confirmClose">;
type SwitchKey = "lineNumbers" | "wordWrap" | "spellcheck" | "confirmClose";

const NUMERIC_KEYS: ReadonlySet<SettingsKey> = new Set(["previewFontSize", "editorFontSize", "tabWidth", "zoom"]);

const OPTIONS: Record<ChoiceKey, readonly Option[]> = {
  themeMode: [
    { value: "system", label: "Automático" },
    { value: "dark", label: "Oscuro" },
    { value: "light", label: "Claro" },
  ],
  previewFont: [
    { value: "sans", label: "Sans serif" },
    { value: "serif", label: "Serif editorial" },
  ],
  previewFontSize: numbered(PREVIEW_FONT_SIZES, " px"),
  zoom: numbered(ZOOM_STEPS, "%"),
  defaultView: [
    { value: "split", label: "Dividida" },
    { value: "editor", label: "Solo editor" },
    { value: "preview", label: "Solo preview" },
  ],
  editorFontSize: numbered(EDITOR_FONT_SIZES, " px"),
  tabWidth: numbered(TAB_WIDTHS, " espacios"),
  pageSize: [
    { value: "A4", label: "A4" },
    { value: "letter", label: "US Letter" },
  ],
};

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

  const choice = (key: ChoiceKey, title: string) => (
    <Choice
      title={title}
      options={OPTIONS[key]}
      value={String(settings[key])}
      onChoose={(text) => {
        if (text === "") return;
        const value: unknown = NUMERIC_KEYS.has(key) ? Number(text) : text;
        if (!SETTINGS_VALIDATORS[key](value) || value === settings[key]) return;
        onChange({ [key]: value } as Partial<Settings>);
      }}
    />
  );

  const toggle = (key: SwitchKey, title: string) => (
    <Switch.Root
      className="plumeta-prefs__switch"
      aria-label={title}
      checked={settings[key]}
      onCheckedChange={(checked) => onChange({ [key]: checked } as Partial<Settings>)}
    >
      <Switch.Thumb className="plumeta-prefs__switch-thumb" />
    </Switch.Root>
  );

  const panels: Record<PreferencesSection, ReactNode> = {
    appearance: (
      <>
        <SectionIntro title="Apariencia" intro="Un diseño limpio que respeta la apariencia de tu sistema operativo." />
        <SettingRow name="Tema" note="Automático sigue el tema del sistema.">
          {choice("themeMode", "Tema")}
        </SettingRow>
        <SettingRow name="Tipografía de lectura" note="Solo afecta a la vista previa, no al contenido Markdown.">
          {choice("previewFont", "Tipografía de lectura")}
        </SettingRow>
        <SettingRow name="Tamaño de lectura" note="Escala todo el texto de lectura, títulos incluidos.">
          {choice("previewFontSize", "Tamaño de lectura")}
        </SettingRow>
        <SettingRow
          name="Zoom de texto"
          note={`Escala editor y vista previa; ${shortcutOf("zoom-in")} / ${shortcutOf("zoom-out")} / ${shortcutOf("zoom-reset")} cambian el nivel.`}
        >
          {choice("zoom", "Zoom de texto")}
        </SettingRow>
        <SettingRow name="Vista al abrir" note="Puedes cambiarla también desde la barra del editor.">
          {choice("defaultView", "Vista al abrir")}
        </SettingRow>
      </>
    ),
    editor: (
      <>
        <SectionIntro title="Editor" intro="Ajustes que cambian la experiencia de escritura sin alterar el Markdown." />
        <SettingRow name="Tamaño de letra" note="Escala del texto fuente en píxeles.">
          {choice("editorFontSize", "Tamaño de letra")}
        </SettingRow>
        <SettingRow name="Indentación con Tab" note="Espacios insertados al pulsar Tab.">
          {choice("tabWidth", "Indentación con Tab")}
        </SettingRow>
        <SettingRow name="Mostrar números de línea" note="Gutter de numeración junto al Markdown.">
          {toggle("lineNumbers", "Mostrar números de línea")}
        </SettingRow>
        <SettingRow name="Ajuste de línea" note="Evita el desplazamiento horizontal en textos largos.">
          {toggle("wordWrap", "Ajuste de línea")}
        </SettingRow>
        <SettingRow name="Corrección ortográfica" note="Utiliza el diccionario instalado en el sistema.">
          {toggle("spellcheck", "Corrección ortográfica")}
        </SettingRow>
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
        <SettingRow
          name="Confirmar al cerrar cambios"
          note="Advertir si un documento tiene modificaciones sin guardar."
        >
          {toggle("confirmClose", "Confirmar al cerrar cambios")}
        </SettingRow>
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
        <SettingRow name="Tamaño de página" note="Se aplica al diálogo de impresión / Guardar PDF.">
          {choice("pageSize", "Tamaño de página")}
        </SettingRow>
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
  readonly options: readonly Option[];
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
