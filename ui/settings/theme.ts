// The theme: resolves the `themeMode` setting against the system's colour
// scheme, puts the class "dark" on the document element and keeps following
// the system while the mode is "system".

import { useEffect, useMemo, useSyncExternalStore } from "react";
import {
  getSettings,
  subscribeSettings,
  updateSettings,
  writeStorageItem,
  THEME_STORAGE_KEY,
  type ThemeMode,
} from "./settings";
import { useSettings } from "./useSettings";

export type ResolvedTheme = "dark" | "light";

export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

export interface ThemeState {
  readonly themeMode: ThemeMode;
  readonly theme: ResolvedTheme;
  readonly toggleTheme: () => void;
}

function darkQuery(): MediaQueryList | null {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return null;
  return window.matchMedia(DARK_SCHEME_QUERY);
}

/** The system's colour scheme now; "dark" when it cannot be asked. */
export function readSystemTheme(): ResolvedTheme {
  try {
    const query = darkQuery();
    if (query === null) return "dark";
    return query.matches ? "dark" : "light";
  } catch {
    return "dark";
  }
}

export function resolveTheme(mode: ThemeMode, system: ResolvedTheme): ResolvedTheme {
  return mode === "system" ? system : mode;
}

// ---------------------------------------------------------------------------
// System theme state

type Listener = () => void;
let systemTheme: ResolvedTheme | null = null;
const systemListeners = new Set<Listener>();

export function getSystemTheme(): ResolvedTheme {
  if (systemTheme === null) systemTheme = readSystemTheme();
  return systemTheme;
}

function setSystemTheme(next: ResolvedTheme): void {
  if (next === getSystemTheme()) return;
  systemTheme = next;
  for (const listener of [...systemListeners]) {
    if (systemListeners.has(listener)) listener();
  }
  applyTheme();
}

export function subscribeSystemTheme(listener: Listener): () => void {
  systemListeners.add(listener);
  return () => {
    systemListeners.delete(listener);
  };
}

/** The theme the page shows now, from the setting and the system theme. */
export function getResolvedTheme(): ResolvedTheme {
  return resolveTheme(getSettings().themeMode, getSystemTheme());
}

// ---------------------------------------------------------------------------
// Applying to the page

let applied: { theme: ResolvedTheme; mode: ThemeMode } | null = null;

/**
 * Puts the resolved theme on the page and leaves the explicit mode's trace in
 * storage. Does nothing while neither the resolved theme nor the mode changed.
 */
export function applyTheme(): void {
  const mode = getSettings().themeMode;
  const theme = resolveTheme(mode, getSystemTheme());
  if (applied !== null && applied.theme === theme && applied.mode === mode) return;
  applied = { theme, mode };
  if (typeof document !== "undefined") {
    document.documentElement.classList.toggle("dark", theme === "dark");
  }
  if (mode !== "system") writeStorageItem(THEME_STORAGE_KEY, mode);
}

/** Switches to the opposite of what is shown, always leaving an explicit mode. */
export function toggleTheme(): void {
  updateSettings({ themeMode: getResolvedTheme() === "dark" ? "light" : "dark" });
  applyTheme();
}

/** Reads the system theme synchronously and applies the theme once; for start-up. */
export function initTheme(): void {
  systemTheme = readSystemTheme();
  applyTheme();
}

// ---------------------------------------------------------------------------
// Following the system and the setting. Several holders may start it; the
// query listener and the settings subscription exist once while any holds it.

let holders = 0;
let stopFollowing: (() => void) | null = null;

function follow(): () => void {
  const unsubscribeSettings = subscribeSettings(applyTheme);
  let removeQueryListener = (): void => {};
  try {
    const query = darkQuery();
    if (query !== null) {
      const onChange = (event: MediaQueryListEvent | MediaQueryList): void => {
        setSystemTheme(event.matches ? "dark" : "light");
      };
      if (typeof query.addEventListener === "function") {
        query.addEventListener("change", onChange);
        removeQueryListener = () => query.removeEventListener("change", onChange);
      } else if (typeof query.addListener === "function") {
        query.addListener(onChange);
        removeQueryListener = () => query.removeListener(onChange);
      }
    }
  } catch {
    // No usable query: the system theme stays as read.
  }
  setSystemTheme(readSystemTheme());
  applyTheme();
  return () => {
    removeQueryListener();
    unsubscribeSettings();
  };
}

/** Starts following the system's colour scheme; the result stops it. */
export function startTheme(): () => void {
  holders += 1;
  if (holders === 1) stopFollowing = follow();
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    holders -= 1;
    if (holders === 0 && stopFollowing !== null) {
      stopFollowing();
      stopFollowing = null;
    }
  };
}

// ---------------------------------------------------------------------------
// React bindings

/** The resolved theme, for views that paint (editor, preview, export). */
export function useResolvedTheme(): ResolvedTheme {
  const settings = useSettings();
  const system = useSyncExternalStore(subscribeSystemTheme, getSystemTheme, getSystemTheme);
  return resolveTheme(settings.themeMode, system);
}

/**
 * The theme state for the shell. While a component holds it, the page follows
 * the system's colour scheme; the listener goes away with the component.
 */
export function useTheme(): ThemeState {
  const { themeMode } = useSettings();
  const theme = useResolvedTheme();
  useEffect(() => startTheme(), []);
  return useMemo(() => ({ themeMode, theme, toggleTheme }), [themeMode, theme]);
}

/** Forgets the page state; for tests. */
export function resetThemeForTests(): void {
  stopFollowing?.();
  stopFollowing = null;
  holders = 0;
  systemTheme = null;
  applied = null;
}
