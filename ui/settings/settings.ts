// The user's preferences: one twelve-key record kept as JSON text in local
// storage, read through a small cache and changed only through
// `updateSettings`, which validates, persists and notifies.

export type ThemeMode = "system" | "dark" | "light";
export type PreviewFont = "sans" | "serif";
export type ViewMode = "editor" | "split" | "preview";
export type PageSize = "A4" | "letter";

export interface Settings {
  readonly themeMode: ThemeMode;
  readonly previewFont: PreviewFont;
  readonly previewFontSize: number;
  readonly defaultView: ViewMode;
  readonly editorFontSize: number;
  readonly tabWidth: number;
  readonly lineNumbers: boolean;
  readonly wordWrap: boolean;
  readonly spellcheck: boolean;
  readonly confirmClose: boolean;
  readonly zoom: number;
  readonly pageSize: PageSize;
}

export type SettingsKey = keyof Settings;

/** A partial update; keys outside the record and invalid values are ignored. */
export type SettingsPatch = Partial<Settings> | Readonly<Record<string, unknown>>;

export const SETTINGS_STORAGE_KEY = "plumeta-settings";
export const THEME_STORAGE_KEY = "plumeta-theme";

export const THEME_MODES: readonly ThemeMode[] = Object.freeze(["system", "dark", "light"] as const);
export const PREVIEW_FONTS: readonly PreviewFont[] = Object.freeze(["sans", "serif"] as const);
export const VIEW_MODES: readonly ViewMode[] = Object.freeze(["editor", "split", "preview"] as const);
export const EDITOR_FONT_SIZES: readonly number[] = Object.freeze([12, 13, 14, 15, 16]);
export const PREVIEW_FONT_SIZES: readonly number[] = Object.freeze([12, 13, 14, 15, 16]);
export const TAB_WIDTHS: readonly number[] = Object.freeze([2, 4]);
export const PAGE_SIZES: readonly PageSize[] = Object.freeze(["A4", "letter"] as const);
/** Ascending; `zoomStep` walks it by index. */
export const ZOOM_STEPS: readonly number[] = Object.freeze([75, 90, 100, 110, 125, 150, 175, 200]);

export const DEFAULT_SETTINGS: Settings = Object.freeze({
  themeMode: "system",
  previewFont: "sans",
  previewFontSize: 13,
  defaultView: "split",
  editorFontSize: 12,
  tabWidth: 2,
  lineNumbers: true,
  wordWrap: false,
  spellcheck: false,
  confirmClose: true,
  zoom: 100,
  pageSize: "A4",
});

/** The keys in record order: the order of the stored JSON and of validation. */
export const SETTINGS_KEYS: readonly SettingsKey[] = Object.freeze([
  "themeMode",
  "previewFont",
  "previewFontSize",
  "defaultView",
  "editorFontSize",
  "tabWidth",
  "lineNumbers",
  "wordWrap",
  "spellcheck",
  "confirmClose",
  "zoom",
  "pageSize",
] as const);

const oneOf =
  (allowed: readonly unknown[]) =>
  (value: unknown): boolean =>
    allowed.some((candidate) => candidate === value);
const isBoolean = (value: unknown): boolean => typeof value === "boolean";

/** One strict validator per key: same type and value, no conversion. */
export const SETTINGS_VALIDATORS: Readonly<Record<SettingsKey, (value: unknown) => boolean>> = Object.freeze({
  themeMode: oneOf(THEME_MODES),
  previewFont: oneOf(PREVIEW_FONTS),
  previewFontSize: oneOf(PREVIEW_FONT_SIZES),
  defaultView: oneOf(VIEW_MODES),
  editorFontSize: oneOf(EDITOR_FONT_SIZES),
  tabWidth: oneOf(TAB_WIDTHS),
  lineNumbers: isBoolean,
  wordWrap: isBoolean,
  spellcheck: isBoolean,
  confirmClose: isBoolean,
  zoom: oneOf(ZOOM_STEPS),
  pageSize: oneOf(PAGE_SIZES),
});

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
