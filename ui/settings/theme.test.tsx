import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, renderHook } from "@testing-library/react";
import { resetSettingsCacheForTests, getSettings, updateSettings, THEME_STORAGE_KEY } from "./settings";
import {
  DARK_SCHEME_QUERY,
  initTheme,
  readSystemTheme,
  resetThemeForTests,
  startTheme,
  toggleTheme,
  useResolvedTheme,
  useTheme,
} from "./theme";

/** A stand-in for the system's colour-scheme query that tests can flip. */
class FakeSchemeQuery {
  matches: boolean;
  readonly media = DARK_SCHEME_QUERY;
  readonly listeners = new Set<(event: { matches: boolean }) => void>();
  constructor(dark: boolean) {
    this.matches = dark;
  }
  addEventListener(_type: "change", listener: (event: { matches: boolean }) => void): void {
    this.listeners.add(listener);
  }
  removeEventListener(_type: "change", listener: (event: { matches: boolean }) => void): void {
    this.listeners.delete(listener);
  }
  setSystem(dark: boolean): void {
    this.matches = dark;
    for (const listener of [...this.listeners]) listener({ matches: dark });
  }
}

let query: FakeSchemeQuery;

function installQuery(dark: boolean): FakeSchemeQuery {
  query = new FakeSchemeQuery(dark);
  vi.stubGlobal("matchMedia", vi.fn((media: string) => {
    expect(media).toBe(DARK_SCHEME_QUERY);
    return query;
  }));
  return query;
}

const pageIsDark = () => document.documentElement.classList.contains("dark");

beforeEach(() => {
  localStorage.clear();
  resetSettingsCacheForTests();
  resetThemeForTests();
  // The page is served dark.
  document.documentElement.classList.add("dark");
});

afterEach(() => {
  resetThemeForTests();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("system theme", () => {
  it.each<[string, () => void, "dark" | "light"]>([
    ["query matches", () => installQuery(true), "dark"],
    ["query does not match", () => installQuery(false), "light"],
    ["no query facility", () => vi.stubGlobal("matchMedia", undefined), "dark"],
    [
      "asking the query throws",
      () =>
        vi.stubGlobal("matchMedia", () => {
          throw new Error("unsupported");
        }),
      "dark",
    ],
  ])("%s: %s", (_name, setUp, expected) => {
    setUp();
    expect(readSystemTheme()).toBe(expected);
  });

  it("without change listeners on the query the theme stays as read", () => {
    vi.stubGlobal("matchMedia", () => ({ matches: false }));
    const stop = startTheme();
    expect(pageIsDark()).toBe(false);
    stop();
  });
});

describe("applying and following", () => {
  it("first start with no storage: painted dark, then the system theme", () => {
    installQuery(false);
    expect(pageIsDark()).toBe(true);
    initTheme();
    expect(pageIsDark()).toBe(false);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBeNull();
  });

  it("mode system follows a change of the system scheme at once", () => {
    installQuery(false);
    initTheme();
    const stop = startTheme();
    expect(pageIsDark()).toBe(false);
    query.setSystem(true);
    expect(pageIsDark()).toBe(true);
    query.setSystem(false);
    expect(pageIsDark()).toBe(false);
    stop();
    expect(query.listeners.size).toBe(0);
  });

  it("toggle from system dark leaves light behind and stops following the system", () => {
    installQuery(true);
    initTheme();
    const stop = startTheme();
    toggleTheme();
    expect(getSettings().themeMode).toBe("light");
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("light");
    expect(pageIsDark()).toBe(false);
    query.setSystem(false);
    query.setSystem(true);
    expect(pageIsDark()).toBe(false);
    stop();
  });

  it("toggle alternates an explicit mode", () => {
    installQuery(false);
    updateSettings({ themeMode: "light" });
    initTheme();
    toggleTheme();
    expect([getSettings().themeMode, pageIsDark(), localStorage.getItem(THEME_STORAGE_KEY)]).toEqual([
      "dark",
      true,
      "dark",
    ]);
    toggleTheme();
    expect([getSettings().themeMode, pageIsDark(), localStorage.getItem(THEME_STORAGE_KEY)]).toEqual([
      "light",
      false,
      "light",
    ]);
  });

  it("back to system follows the system again and keeps the last explicit trace", () => {
    installQuery(false);
    const stop = startTheme();
    updateSettings({ themeMode: "dark" });
    expect(pageIsDark()).toBe(true);
    updateSettings({ themeMode: "system" });
    expect(pageIsDark()).toBe(false);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("dark");
    query.setSystem(true);
    expect(pageIsDark()).toBe(true);
    stop();
  });

  it("applies the theme even when the trace cannot be written", () => {
    installQuery(true);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("read-only");
    });
    const stop = startTheme();
    expect(() => updateSettings({ themeMode: "light" })).not.toThrow();
    expect(pageIsDark()).toBe(false);
    expect(getSettings().themeMode).toBe("light");
    stop();
  });

  it("keeps one query listener however many holders start it", () => {
    installQuery(false);
    const stopA = startTheme();
    const stopB = startTheme();
    expect(query.listeners.size).toBe(1);
    stopA();
    stopA();
    expect(query.listeners.size).toBe(1);
    stopB();
    expect(query.listeners.size).toBe(0);
  });
});

describe("React bindings", () => {
  it("useTheme re-renders on a system change only in mode system and drops its listener on unmount", () => {
    installQuery(false);
    initTheme();
    const { result, unmount } = renderHook(() => useTheme());
    expect(result.current).toMatchObject({ themeMode: "system", theme: "light" });
    act(() => query.setSystem(true));
    expect(result.current.theme).toBe("dark");

    act(() => result.current.toggleTheme());
    expect(result.current).toMatchObject({ themeMode: "light", theme: "light" });
    act(() => query.setSystem(false));
    act(() => query.setSystem(true));
    expect(result.current.theme).toBe("light");

    unmount();
    expect(query.listeners.size).toBe(0);
  });

  it("useResolvedTheme follows the setting", () => {
    installQuery(true);
    let renders = 0;
    function Probe() {
      renders += 1;
      return <span>{useResolvedTheme()}</span>;
    }
    const { container } = render(<Probe />);
    expect(container.textContent).toBe("dark");
    act(() => updateSettings({ themeMode: "light" }));
    expect(container.textContent).toBe("light");
    const settled = renders;
    act(() => updateSettings({ zoom: 100 }));
    expect(renders).toBe(settled);
  });
});
