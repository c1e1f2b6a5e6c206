// The user's preferences: one record kept as JSON text in local
// storage, read through a small cache and changed only through
// `updateSettings`, which validates, persists and notifies.

export type ThemeMode = "system" | "dark" | "light";
export type PreviewFont = "sans" | "serif";
export type ViewMode = "editor" | "split" | "preview";
export type PageSize = "A4" | "letter";
/** The languages the editor checks the spelling in ("both": Spanish and English). */
export type Spelling = "off" | "es" | "en" | "both";
/** How a document's front matter shows: as a small table, or not at all. */
export type FrontMatterDisplay = "table" | "hidden";

export interface Settings {
  readonly themeMode: ThemeMode;
  readonly previewFont: PreviewFont;
  readonly previewFontSize: number;
  readonly defaultView: ViewMode;
  readonly editorFontSize: number;
  readonly tabWidth: number;
  readonly lineNumbers: boolean;
  readonly wordWrap: boolean;
  readonly spellcheck: Spelling;
  readonly confirmClose: boolean;
  readonly zoom: number;
  readonly pageSize: PageSize;
  readonly frontMatter: FrontMatterDisplay;
  readonly syncScroll: boolean;
  readonly remoteImages: boolean;
}

export type SettingsKey = keyof Settings;

/** A partial update; keys outside the record and invalid values are ignored. */
export type SettingsPatch = Partial<Settings> | Readonly<Record<string, unknown>>;

export const SETTINGS_STORAGE_KEY = "plumeta-settings";
export const THEME_STORAGE_KEY = "plumeta-theme";

/** The preferences' sections that hold settings, in the dialog's order. */
export type SettingsSection = "appearance" | "editor" | "files" | "export";

export interface SettingOption<V> {
  readonly value: V;
  /** What the drop-down shows for it. */
  readonly label: string;
}

/**
 * One setting, described once: the store takes its default, its allowed
 * values and its place in the record from here, and the preferences dialog
 * its row (section, title, note, and a drop-down or a switch).
 */
export interface SettingDescriptor<K extends SettingsKey = SettingsKey> {
  readonly key: K;
  readonly default: Settings[K];
  /** The allowed values with their labels; a boolean setting has none and shows a switch. */
  readonly options?: readonly SettingOption<Settings[K]>[];
  readonly section: SettingsSection;
  readonly title: string;
  /** One sentence under the title; "{command}" stands for that command's shortcut label. */
  readonly note: string;
  /** Shown in its section just above this other setting's row, rather than in record order. */
  readonly shownBefore?: SettingsKey;
}

const labelled = <V extends number>(values: readonly V[], suffix: string): SettingOption<V>[] =>
  values.map((value) => ({ value, label: `${value}${suffix}` }));

const FONT_SIZES = [12, 13, 14, 15, 16] as const;

declare global {
  interface Window {
    /** Set by the host before the page's scripts run: "Ortografía" by default on this system. */
    __PLUMETA_SPELLING_DEFAULT__?: unknown;
  }
}

/** The system's language when the host found a dictionary for it, else Spanish. */
function systemSpelling(): Spelling {
  const found = typeof window === "undefined" ? undefined : window.__PLUMETA_SPELLING_DEFAULT__;
  return (["es", "en", "both", "off"] as const).find((choice) => choice === found) ?? "es";
}

type Descriptors = { readonly [K in SettingsKey]: Omit<SettingDescriptor<K>, "key"> };

// In record order: the order of the stored JSON and of validation.
const DESCRIPTORS: Descriptors = {
  themeMode: {
    default: "system",
    options: [
      { value: "system", label: "Automático" },
      { value: "dark", label: "Oscuro" },
      { value: "light", label: "Claro" },
    ],
    section: "appearance",
    title: "Tema",
    note: "Automático sigue el tema del sistema.",
  },
  previewFont: {
    default: "sans",
    options: [
      { value: "sans", label: "Sans serif" },
      { value: "serif", label: "Serif editorial" },
    ],
    section: "appearance",
    title: "Tipografía de lectura",
    note: "Solo afecta a la vista previa, no al contenido Markdown.",
  },
  previewFontSize: {
    default: 13,
    options: labelled(FONT_SIZES, " px"),
    section: "appearance",
    title: "Tamaño de lectura",
    note: "Escala todo el texto de lectura, títulos incluidos.",
  },
  defaultView: {
    default: "split",
    options: [
      { value: "split", label: "Dividida" },
      { value: "editor", label: "Solo editor" },
      { value: "preview", label: "Solo preview" },
    ],
    section: "appearance",
    title: "Vista al abrir",
    note: "Puedes cambiarla también desde la barra del editor.",
  },
  editorFontSize: {
    default: 12,
    options: labelled(FONT_SIZES, " px"),
    section: "editor",
    title: "Tamaño de letra",
    note: "Escala del texto fuente en píxeles.",
  },
  tabWidth: {
    default: 2,
    options: labelled([2, 4], " espacios"),
    section: "editor",
    title: "Indentación con Tab",
    note: "Espacios insertados al pulsar Tab.",
  },
  lineNumbers: {
    default: true,
    section: "editor",
    title: "Mostrar números de línea",
    note: "Gutter de numeración junto al Markdown.",
  },
  wordWrap: {
    default: false,
    section: "editor",
    title: "Ajuste de línea",
    note: "Evita el desplazamiento horizontal en textos largos.",
  },
  spellcheck: {
    default: systemSpelling(),
    options: [
      { value: "es", label: "Español" },
      { value: "en", label: "English" },
      { value: "both", label: "Español e inglés" },
      { value: "off", label: "Desactivada" },
    ],
    section: "editor",
    title: "Ortografía",
    note: "Subraya las palabras mal escritas; el código y los enlaces no se revisan.",
  },
  confirmClose: {
    default: true,
    section: "files",
    title: "Confirmar al cerrar cambios",
    note: "Advertir si un documento tiene modificaciones sin guardar.",
  },
  zoom: {
    default: 100,
    // Ascending; `zoomStep` walks it by index.
    options: labelled([75, 90, 100, 110, 125, 150, 175, 200], "%"),
    section: "appearance",
    title: "Zoom de texto",
    note: "Escala editor y vista previa; {zoom-in} / {zoom-out} / {zoom-reset} cambian el nivel.",
    shownBefore: "defaultView",
  },
  pageSize: {
    default: "A4",
    options: [
      { value: "A4", label: "A4" },
      { value: "letter", label: "US Letter" },
    ],
    section: "export",
    title: "Tamaño de página",
    note: "Se aplica al diálogo de impresión / Guardar PDF.",
  },
  frontMatter: {
    default: "table",
    options: [
      { value: "table", label: "Tabla" },
      { value: "hidden", label: "Ocultos" },
    ],
    section: "appearance",
    title: "Metadatos del documento",
    note: "La cabecera YAML al inicio del documento, en la vista previa y al exportar.",
  },
  syncScroll: {
    default: true,
    section: "editor",
    title: "Sincronizar desplazamiento",
    note: "En la vista dividida, la vista previa sigue al editor y el editor a la vista previa.",
  },
  remoteImages: {
    default: true,
    section: "appearance",
    title: "Cargar imágenes remotas",
    note: "Desactívalo para que la vista previa no pida nada a internet.",
  },
};

/** Every setting's descriptor, in record order. */
export const SETTING_DESCRIPTORS: readonly SettingDescriptor[] = Object.freeze(
  (Object.keys(DESCRIPTORS) as SettingsKey[]).map(
    (key) => Object.freeze({ key, ...DESCRIPTORS[key] }) as SettingDescriptor,
  ),
);

export function settingDescriptor<K extends SettingsKey>(key: K): SettingDescriptor<K> {
  return SETTING_DESCRIPTORS.find((d) => d.key === key) as unknown as SettingDescriptor<K>;
}

const valuesOf = <K extends SettingsKey>(key: K): readonly Settings[K][] =>
  Object.freeze((DESCRIPTORS[key].options ?? []).map((option) => option.value));

/** A section's settings in the order of its rows. */
export function settingsInSection(section: SettingsSection): readonly SettingDescriptor[] {
  const rows = SETTING_DESCRIPTORS.filter((d) => d.section === section && d.shownBefore === undefined);
  for (const moved of SETTING_DESCRIPTORS.filter((d) => d.section === section && d.shownBefore !== undefined)) {
    const at = rows.findIndex((d) => d.key === moved.shownBefore);
    rows.splice(at < 0 ? rows.length : at, 0, moved);
  }
  return rows;
}

export const THEME_MODES: readonly ThemeMode[] = valuesOf("themeMode");
export const PREVIEW_FONTS: readonly PreviewFont[] = valuesOf("previewFont");
export const VIEW_MODES: readonly ViewMode[] = Object.freeze(["editor", "split", "preview"] as const);
export const EDITOR_FONT_SIZES: readonly number[] = valuesOf("editorFontSize");
export const PREVIEW_FONT_SIZES: readonly number[] = valuesOf("previewFontSize");
export const TAB_WIDTHS: readonly number[] = valuesOf("tabWidth");
export const PAGE_SIZES: readonly PageSize[] = valuesOf("pageSize");
/** Ascending; `zoomStep` walks it by index. */
export const ZOOM_STEPS: readonly number[] = valuesOf("zoom");

export const DEFAULT_SETTINGS: Settings = Object.freeze(
  Object.fromEntries(SETTING_DESCRIPTORS.map((d) => [d.key, d.default])),
) as unknown as Settings;

/** The keys in record order: the order of the stored JSON and of validation. */
export const SETTINGS_KEYS: readonly SettingsKey[] = Object.freeze(SETTING_DESCRIPTORS.map((d) => d.key));

const isBoolean = (value: unknown): boolean => typeof value === "boolean";

/** One strict validator per key: same type and value, no conversion. */
export const SETTINGS_VALIDATORS: Readonly<Record<SettingsKey, (value: unknown) => boolean>> = Object.freeze(
  Object.fromEntries(
    SETTING_DESCRIPTORS.map((d) => {
      const allowed = d.options?.map((option) => option.value as unknown);
      return [d.key, allowed === undefined ? isBoolean : (value: unknown) => allowed.some((v) => v === value)];
    }),
  ) as Record<SettingsKey, (value: unknown) => boolean>,
);

export function isValidSetting<K extends SettingsKey>(key: K, value: unknown): value is Settings[K] {
  return SETTINGS_VALIDATORS[key](value);
}

// ---------------------------------------------------------------------------
// Storage access. Every failure (no storage at all, access denied, quota) is
// absorbed here: reading gives the empty text, writing is dropped.

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** Reads one item; a missing item is the empty text. Throws when storage does. */
function rawItem(store: Storage | null, key: string): string {
  if (store === null) return "";
  return store.getItem(key) ?? "";
}

function readTexts(): readonly [settings: string, theme: string] {
  try {
    const store = storage();
    return [rawItem(store, SETTINGS_STORAGE_KEY), rawItem(store, THEME_STORAGE_KEY)];
  } catch {
    return ["", ""];
  }
}

/** Writes one storage item; reports whether the write went through. */
export function writeStorageItem(key: string, value: string): boolean {
  try {
    const store = storage();
    if (store === null) return false;
    store.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

// ---------------------------------------------------------------------------
// Reading

function buildSettings(settingsText: string, themeText: string): Settings {
  const record: Record<string, unknown> = { ...DEFAULT_SETTINGS };
  if (settingsText !== "") {
    let parsed: unknown;
    try {
      parsed = JSON.parse(settingsText);
    } catch {
      parsed = undefined;
    }
    if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) {
      for (const key of SETTINGS_KEYS) {
        if (Object.hasOwn(parsed, key)) {
          const value = (parsed as Record<string, unknown>)[key];
          if (SETTINGS_VALIDATORS[key](value)) record[key] = value;
        }
      }
    }
  } else if (SETTINGS_VALIDATORS.themeMode(themeText)) {
    record.themeMode = themeText;
  }
  return Object.freeze(record) as unknown as Settings;
}

interface CacheEntry {
  readonly settingsText: string;
  readonly themeText: string;
  readonly record: Settings;
}

let cache: CacheEntry | null = null;

/**
 * The current preferences. The same record object comes back for as long as
 * neither storage text changes, so it can serve directly as a snapshot.
 */
export function getSettings(): Settings {
  const [settingsText, themeText] = readTexts();
  if (cache !== null && cache.settingsText === settingsText && cache.themeText === themeText) {
    return cache.record;
  }
  const record = buildSettings(settingsText, themeText);
  cache = { settingsText, themeText, record };
  return record;
}

// ---------------------------------------------------------------------------
// Updating and notification

type Listener = () => void;
const listeners = new Set<Listener>();

/** Registers `listener` for every successful update; registering it twice holds it once. */
export function subscribeSettings(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Applies the valid, changed values of `patch`, persists and notifies. */
export function updateSettings(patch: SettingsPatch): void {
  if (typeof patch !== "object" || patch === null) return;
  const current = getSettings();
  const next: Record<string, unknown> = { ...current };
  let changed = false;
  for (const key of SETTINGS_KEYS) {
    if (!Object.hasOwn(patch, key)) continue;
    const value = (patch as Readonly<Record<string, unknown>>)[key];
    if (SETTINGS_VALIDATORS[key](value) && value !== current[key]) {
      next[key] = value;
      changed = true;
    }
  }
  if (!changed) return;

  const ordered: Record<string, unknown> = {};
  for (const key of SETTINGS_KEYS) ordered[key] = next[key];
  const record = Object.freeze(ordered) as unknown as Settings;
  writeStorageItem(SETTINGS_STORAGE_KEY, JSON.stringify(record));

  const [settingsText, themeText] = readTexts();
  cache = { settingsText, themeText, record };

  // A listener removed by an earlier one during this round is not called.
  for (const listener of [...listeners]) {
    if (listeners.has(listener)) listener();
  }
}

// ---------------------------------------------------------------------------
// Zoom and the editor's font size

/** The neighbouring zoom step; a value off the steps goes back to 100. */
export function zoomStep(current: number, delta: number): number {
  const index = ZOOM_STEPS.indexOf(current);
  if (index < 0) return 100;
  const target = Math.min(ZOOM_STEPS.length - 1, Math.max(0, index + delta));
  return ZOOM_STEPS[target] ?? 100;
}

export function zoomIn(): void {
  updateSettings({ zoom: zoomStep(getSettings().zoom, 1) });
}

export function zoomOut(): void {
  updateSettings({ zoom: zoomStep(getSettings().zoom, -1) });
}

export function resetZoom(): void {
  updateSettings({ zoom: 100 });
}

/**
 * The editor's font size in CSS pixels at the given zoom percentage, to one
 * decimal with halves rounded up. The product of two whole numbers is rounded
 * in whole-number arithmetic so that e.g. 162.5 reliably becomes 163.
 */
export function effectiveEditorFontSize(editorFontSize: number, zoom: number): number {
  const tenths = Math.floor((editorFontSize * zoom + 5) / 10);
  return tenths / 10;
}

/** Forgets the cached record; for tests that swap the storage underneath. */
export function resetSettingsCacheForTests(): void {
  cache = null;
}
