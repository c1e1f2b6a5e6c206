import { afterEach, describe, expect, it, vi } from "vitest";
import { isApplePlatform, shortcutLabel } from "./shortcutLabel";

const WINDOWS_UA = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Edg/120.0";
const LINUX_UA = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15";

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("shortcutLabel", () => {
  it.each<[string, string, boolean]>([
    ["MacIntel", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", true],
    ["", "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", true],
    ["iPad", "", true],
    ["", "Mozilla/5.0 (iPod touch)", true],
    ["MACINTEL", "", true],
    ["ipad", "", true],
    ["Win32", WINDOWS_UA, false],
    ["Linux x86_64", LINUX_UA, false],
    ["", "", false],
  ])("platform %j with user agent %j is Apple: %s", (platform, userAgent, apple) => {
    expect(isApplePlatform(platform, userAgent)).toBe(apple);
  });

  it.each<[string, boolean, string]>([
    ["N", false, "Ctrl+N"],
    ["N", true, "⌘N"],
    ["+", false, "Ctrl++"],
    ["\u2212", false, "Ctrl+\u2212"],
    ["\\", true, "⌘\\"],
    [",", false, "Ctrl+,"],
  ])("%j on Apple %s is %j", (key, apple, label) => {
    expect(shortcutLabel(key, apple)).toBe(label);
  });

  it.each<[string, string, string]>([
    ["MacIntel", "Mozilla/5.0 (Macintosh)", "⌘S"],
    ["Linux x86_64", LINUX_UA, "Ctrl+S"],
  ])("reads the web view's own platform (%s)", (platform, userAgent, label) => {
    vi.stubGlobal("navigator", { platform, userAgent });
    expect(shortcutLabel("S")).toBe(label);
  });
});
