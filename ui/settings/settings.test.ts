import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DEFAULT_SETTINGS,
  SETTING_DESCRIPTORS,
  SETTINGS_KEYS,
  SETTINGS_STORAGE_KEY,
  THEME_STORAGE_KEY,
  ZOOM_STEPS,
  effectiveEditorFontSize,
  getSettings,
  isValidSetting,
  resetSettingsCacheForTests,
  resetZoom,
  subscribeSettings,
  updateSettings,
  zoomIn,
  zoomOut,
  settingsInSection,
  zoomStep,
  type Settings,
  type SettingsKey,
  type SettingsSection,
} from "./settings";

function store(settings: string | null, theme: string | null = null): void {
  localStorage.clear();
  if (settings !== null) localStorage.setItem(SETTINGS_STORAGE_KEY, settings);
  if (theme !== null) localStorage.setItem(THEME_STORAGE_KEY, theme);
}

beforeEach(() => {
  localStorage.clear();
  resetSettingsCacheForTests();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("reading the stored preferences", () => {
  it.each<[string, string | null, string | null, Partial<Settings>]>([
    ["no storage items at all", null, null, {}],
    ["theme trace only", null, "light", { themeMode: "light" }],
    ["theme trace holding system", null, "system", { themeMode: "system" }],
    ["theme trace holding an unknown mode", null, "sepia", {}],
    ["empty settings text counts as missing", "", "dark", { themeMode: "dark" }],
    ["empty object ignores the trace", "{}", "light", { themeMode: "system" }],
    ["JSON array", "[1,2]", "light", {}],
    ["JSON null", "null", "light", {}],
    ["JSON number", "42", "light", {}],
    ["text that is not JSON", "{zoom: 125", "dark", {}],
    [
      "bad values fall back one by one",
      JSON.stringify({ zoom: 105, editorFontSize: "14", lineNumbers: "false", tabWidth: 4 }),
      null,
      { zoom: 100, editorFontSize: 12, lineNumbers: true, tabWidth: 4 },
    ],
    [
      "a complete record with an unknown key",
      JSON.stringify({
        themeMode: "dark",
        previewFont: "serif",
        previewFontSize: 16,
        defaultView: "preview",
        editorFontSize: 15,
        tabWidth: 4,
        lineNumbers: false,
        wordWrap: true,
        spellcheck: "both",
        confirmClose: false,
        zoom: 200,
        pageSize: "letter",
        extra: 1,
      }),
      "light",
      {
        themeMode: "dark",
        previewFont: "serif",
        previewFontSize: 16,
        defaultView: "preview",
        editorFontSize: 15,
        tabWidth: 4,
        lineNumbers: false,
        wordWrap: true,
        spellcheck: "both",
        confirmClose: false,
        zoom: 200,
        pageSize: "letter",
      },
    ],
    ["a __proto__ member is not taken as a value", '{"__proto__":{"zoom":150}}', null, {}],
  ])("%s", (_name, settingsText, themeText, expected) => {
    store(settingsText, themeText);
    const settings = getSettings();
    expect(settings).toEqual({ ...DEFAULT_SETTINGS, ...expected });
    expect(Object.keys(settings)).toEqual(SETTINGS_KEYS);
  });

  it("returns the same record while neither text changes, and a new one when one does", () => {
    const first = getSettings();
    expect(getSettings()).toBe(first);
    localStorage.setItem("unrelated", "x");
    expect(getSettings()).toBe(first);

    localStorage.setItem(THEME_STORAGE_KEY, "light");
    const second = getSettings();
    expect(second).not.toBe(first);
    expect(second.themeMode).toBe("light");
    expect(getSettings()).toBe(second);
  });

  it("picks up a change that something else made to the storage, without notifying", () => {
    const listener = vi.fn();
    const unsubscribe = subscribeSettings(listener);
    store(JSON.stringify({ zoom: 150 }));
    expect(getSettings().zoom).toBe(150);
    expect(listener).not.toHaveBeenCalled();
    unsubscribe();
  });

  it("hands out records that cannot be modified", () => {
    const settings = getSettings();
    expect(() => {
      (settings as { zoom: number }).zoom = 150;
    }).toThrow(TypeError);
    expect(Object.isFrozen(DEFAULT_SETTINGS)).toBe(true);
  });

  it("uses the defaults when reading the storage throws", () => {
    store(JSON.stringify({ zoom: 150 }), "light");
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(getSettings()).toEqual(DEFAULT_SETTINGS);
  });
});

describe("validators", () => {
  it.each<[keyof Settings, unknown, boolean]>([
    ["editorFontSize", 14, true],
    ["editorFontSize", "14", false],
    ["editorFontSize", 17, false],
    ["editorFontSize", 14.0001, false],
    ["previewFontSize", 12, true],
    ["previewFontSize", 11, false],
    ["zoom", 105, false],
    ["zoom", 75, true],
    ["zoom", "100", false],
    ["tabWidth", 3, false],
    ["tabWidth", 4, true],
    ["lineNumbers", "false", false],
    ["lineNumbers", false, true],
    ["confirmClose", 0, false],
    ["themeMode", "system", true],
    ["themeMode", "Dark", false],
    ["previewFont", "serif", true],
    ["previewFont", "mono", false],
    ["defaultView", "preview", true],
    ["defaultView", "both", false],
    ["pageSize", "letter", true],
    ["pageSize", "a4", false],
    ["pageSize", null, false],
    ["frontMatter", "hidden", true],
    ["frontMatter", "ocultos", false],
  ])("%s = %j is valid: %s", (key, value, valid) => {
    expect(isValidSetting(key, value)).toBe(valid);
  });
});

describe("updating", () => {
  it("writes exactly the record's keys in order and changes only valid, new values", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    store(JSON.stringify({ wordWrap: true, stale: "x" }));
    setItem.mockClear();
    const before = getSettings();

    updateSettings({ zoom: 125, unknownKey: "x", tabWidth: 3 });

    const after = getSettings();
    expect(after).not.toBe(before);
    expect(after).toEqual({ ...DEFAULT_SETTINGS, wordWrap: true, zoom: 125 });
    expect(setItem).toHaveBeenCalledTimes(1);
    const written = localStorage.getItem(SETTINGS_STORAGE_KEY) ?? "";
    expect(Object.keys(JSON.parse(written))).toEqual(SETTINGS_KEYS);
    expect(JSON.parse(written)).toEqual(after);
    expect(DEFAULT_SETTINGS.zoom).toBe(100);
  });

  it.each<[string, Record<string, unknown>]>([
    ["an equal value", { zoom: 100 }],
    ["an invalid value", { zoom: 105 }],
    ["a value of the wrong type", { editorFontSize: "14" }],
    ["only unknown keys", { other: true }],
    ["an empty patch", {}],
  ])("an update with %s writes nothing, notifies nobody and keeps the record", (_name, patch) => {
    const before = getSettings();
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const listener = vi.fn();
    const unsubscribe = subscribeSettings(listener);
    updateSettings(patch);
    unsubscribe();
    expect(setItem).not.toHaveBeenCalled();
    expect(listener).not.toHaveBeenCalled();
    expect(getSettings()).toBe(before);
  });

  it("ignores a patch that is not a record", () => {
    const before = getSettings();
    updateSettings(null as unknown as Record<string, unknown>);
    expect(getSettings()).toBe(before);
  });

  it("keeps a change in memory when writing throws", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const listener = vi.fn();
    const unsubscribe = subscribeSettings(listener);
    expect(() => updateSettings({ zoom: 150 })).not.toThrow();
    unsubscribe();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(getSettings().zoom).toBe(150);
    expect(localStorage.getItem(SETTINGS_STORAGE_KEY)).toBeNull();
  });

  it("keeps working when the storage can neither be read nor written", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("gone");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("gone");
    });
    updateSettings({ wordWrap: true });
    expect(getSettings().wordWrap).toBe(true);
  });
});

describe("subscribers", () => {
  it("are called in subscription order, once each, and see the new record", () => {
    const calls: string[] = [];
    const a = () => calls.push(`a:${getSettings().zoom}`);
    const b = () => calls.push(`b:${getSettings().zoom}`);
    const offA = subscribeSettings(a);
    const offB = subscribeSettings(b);
    const offA2 = subscribeSettings(a);
    updateSettings({ zoom: 110 });
    expect(calls).toEqual(["a:110", "b:110"]);
    offA();
    offA2();
    offB();
  });

  it("a subscriber that unsubscribes itself is not called again", () => {
    const calls: string[] = [];
    const off: { self?: () => void } = {};
    off.self = subscribeSettings(() => {
      calls.push("self");
      off.self?.();
    });
    const offOther = subscribeSettings(() => calls.push("other"));
    updateSettings({ zoom: 110 });
    updateSettings({ zoom: 125 });
    expect(calls).toEqual(["self", "other", "other"]);
    offOther();
  });

  it("a subscriber removed by an earlier one during a round is not called", () => {
    const late = vi.fn();
    const offEarly = subscribeSettings(() => offLate());
    const offLate = subscribeSettings(late);
    updateSettings({ zoom: 110 });
    expect(late).not.toHaveBeenCalled();
    offEarly();
  });
});

describe("zoom", () => {
  it.each<[number, number, number]>([
    [200, 1, 200],
    [75, -1, 75],
    [100, 1, 110],
    [100, -1, 90],
    [110, -1, 100],
    [175, 1, 200],
    [105, -1, 100],
    [105, 1, 100],
    [Number.NaN, 1, 100],
  ])("zoomStep(%d, %d) is %d", (current, delta, expected) => {
    expect(zoomStep(current, delta)).toBe(expected);
  });

  it("zoomIn, zoomOut and resetZoom walk the steps through the update", () => {
    zoomIn();
    expect(getSettings().zoom).toBe(110);
    zoomOut();
    zoomOut();
    expect(getSettings().zoom).toBe(90);
    resetZoom();
    expect(getSettings().zoom).toBe(100);
  });

  it.each<[string, number, () => void]>([
    ["zoomIn at 200", 200, zoomIn],
    ["zoomOut at 75", 75, zoomOut],
    ["resetZoom at 100", 100, resetZoom],
  ])("%s writes nothing and notifies nobody", (_name, zoom, operation) => {
    if (zoom !== 100) updateSettings({ zoom });
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const listener = vi.fn();
    const off = subscribeSettings(listener);
    operation();
    off();
    expect(getSettings().zoom).toBe(zoom);
    expect(setItem).not.toHaveBeenCalled();
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("effectiveEditorFontSize", () => {
  const table: Record<number, number[]> = {
    12: [9, 10.8, 12, 13.2, 15, 18, 21, 24],
    13: [9.8, 11.7, 13, 14.3, 16.3, 19.5, 22.8, 26],
    14: [10.5, 12.6, 14, 15.4, 17.5, 21, 24.5, 28],
    15: [11.3, 13.5, 15, 16.5, 18.8, 22.5, 26.3, 30],
    16: [12, 14.4, 16, 17.6, 20, 24, 28, 32],
  };
  const cases = Object.entries(table).flatMap(([size, row]) =>
    ZOOM_STEPS.map((zoom, i) => [Number(size), zoom, row[i]] as const),
  );

  it.each(cases)("%d px at %d%% is %d px", (size, zoom, expected) => {
    expect(effectiveEditorFontSize(size, zoom)).toBe(expected);
  });
});

describe("the descriptors", () => {
  // Each allowed value (both booleans for a switch), stored and read back.
  const ALLOWED: [SettingsKey, unknown][] = SETTING_DESCRIPTORS.flatMap((d) =>
    (d.options?.map((option) => option.value) ?? [true, false]).map((value): [SettingsKey, unknown] => [d.key, value]),
  );

  it.each(ALLOWED)("%s = %j goes to storage and comes back", (key, value) => {
    updateSettings({ [key]: value });
    resetSettingsCacheForTests();
    const read = getSettings();
    expect(read[key]).toBe(value);
    // Only that key moved away from its default.
    for (const other of SETTINGS_KEYS) {
      if (other !== key) expect(read[other], other).toBe(DEFAULT_SETTINGS[other]);
    }
  });

  // Near misses of an allowed value: another type, or a value off the list.
  const REFUSED: [SettingsKey, unknown][] = SETTING_DESCRIPTORS.flatMap((d): [SettingsKey, unknown][] => {
    const values = d.options?.map((option) => option.value) ?? [true, false];
    return [
      [d.key, String(values[0])],
      [d.key, typeof values[0] === "number" ? Math.max(...(values as number[])) + 1 : typeof values[0] === "boolean" ? 1 : "otro"],
      [d.key, null],
    ];
  });

  it.each(REFUSED)("%s refuses %j, in an update and in the stored text", (key, value) => {
    updateSettings({ [key]: value });
    expect(getSettings()).toBe(getSettings());
    expect(getSettings()[key]).toBe(DEFAULT_SETTINGS[key]);
    store(JSON.stringify({ [key]: value }));
    resetSettingsCacheForTests();
    expect(getSettings()[key]).toBe(DEFAULT_SETTINGS[key]);
  });

  it("give every key one descriptor, in record order, with its default among its values", () => {
    expect(SETTING_DESCRIPTORS.map((d) => d.key)).toEqual(SETTINGS_KEYS);
    for (const d of SETTING_DESCRIPTORS) {
      expect(DEFAULT_SETTINGS[d.key], d.key).toBe(d.default);
      if (d.options === undefined) expect(typeof d.default, d.key).toBe("boolean");
      else expect(d.options.map((o) => o.value), d.key).toContain(d.default);
      expect(new Set(d.options?.map((o) => o.label)).size, d.key).toBe(d.options?.length ?? 0);
    }
  });

  it.each<[SettingsSection, string[]]>([
    ["appearance", ["themeMode", "previewFont", "previewFontSize", "zoom", "defaultView", "frontMatter", "remoteImages"]],
    ["editor", ["editorFontSize", "tabWidth", "lineNumbers", "wordWrap", "spellcheck", "syncScroll"]],
    ["files", ["confirmClose"]],
    ["export", ["pageSize"]],
  ])("place the rows of %s in the dialog's order", (section, keys) => {
    expect(settingsInSection(section).map((d) => d.key)).toEqual(keys);
  });
});

describe("the default of Ortografía", () => {
  afterEach(() => {
    delete window.__PLUMETA_SPELLING_DEFAULT__;
    vi.resetModules();
  });

  it.each<[string, unknown, string]>([
    ["the host's choice for an English system", "en", "en"],
    ["Spanish when the host says so", "es", "es"],
    ["Spanish without the host (tests, a browser)", undefined, "es"],
    ["Spanish for a value that is no choice", "de", "es"],
  ])("%s", async (_label, found, expected) => {
    window.__PLUMETA_SPELLING_DEFAULT__ = found;
    vi.resetModules();
    const fresh = await import("./settings");
    fresh.resetSettingsCacheForTests();
    expect(fresh.DEFAULT_SETTINGS.spellcheck).toBe(expected);
    expect(fresh.getSettings().spellcheck).toBe(expected);
  });

  it("a stored choice wins over the system's", async () => {
    window.__PLUMETA_SPELLING_DEFAULT__ = "en";
    localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ spellcheck: "off" }));
    vi.resetModules();
    const fresh = await import("./settings");
    fresh.resetSettingsCacheForTests();
    expect(fresh.getSettings().spellcheck).toBe("off");
    localStorage.clear();
  });
});
