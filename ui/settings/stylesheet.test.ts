import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

// Read from disk: the test runner hands out stylesheets as empty modules.
const css = readFileSync(join(import.meta.dirname, "app.css"), "utf8");

/** The custom properties declared in the first block opened by `selector`. */
function tokensOf(selector: string): Map<string, string> {
  const start = css.search(new RegExp(`^${selector.replace(".", "\\.")}\\s*\\{`, "m"));
  expect(start).toBeGreaterThanOrEqual(0);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start));
  const tokens = new Map<string, string>();
  for (const match of body.matchAll(/(--[\w-]+|color-scheme)\s*:\s*([^;]+);/g)) {
    tokens.set(match[1] as string, (match[2] as string).trim());
  }
  return tokens;
}

// [token, light, dark]
const TOKENS: [string, string, string][] = [
  ["--background", "#f6f8f4", "#0c0f10"],
  ["--foreground", "#263127", "#e8eee9"],
  ["--card", "#fff", "#151b1b"],
  ["--card-foreground", "#263127", "#e8eee9"],
  ["--popover", "#fff", "#151b1b"],
  ["--popover-foreground", "#263127", "#e8eee9"],
  ["--primary", "#769f21", "#d1ff65"],
  ["--primary-foreground", "#1b2a0a", "#16200b"],
  ["--secondary", "#e5ebe2", "#202828"],
  ["--secondary-foreground", "#263127", "#e8eee9"],
  ["--muted", "#e5ebe2", "#202828"],
  ["--muted-foreground", "#627066", "#85918b"],
  ["--accent", "#edf6dc", "#29371d"],
  ["--accent-foreground", "#263127", "#e8eee9"],
  ["--destructive", "#a83b3b", "#e5484d"],
  ["--border", "#dae2d8", "#283130"],
  ["--input", "#dae2d8", "#283130"],
  ["--ring", "#769f21", "#d1ff65"],
  ["--radius", ".5rem", ".5rem"],
  ["--ink-code", "#f0f5ed", "#182020"],
  ["--ink-faint", "#8c988c", "#5b6762"],
  ["--ink-side", "#f9faf7", "#101415"],
  ["--ink-rail", "#eaf0e7", "#0b0e0f"],
  ["--ink-preview", "#fff", "#101515"],
  ["color-scheme", "light", "dark"],
];

describe("application stylesheet", () => {
  const light = tokensOf(":root");
  const dark = tokensOf(".dark");

  it.each(TOKENS)("%s is %s in light and %s in dark", (token, lightValue, darkValue) => {
    expect(light.get(token)).toBe(lightValue);
    expect(dark.get(token)).toBe(darkValue);
  });

  it("loads Inter from the bundled package, never from the network", () => {
    expect(css).toContain('@import "@fontsource-variable/inter/wght.css"');
    expect(css).not.toMatch(/https?:\/\//);
  });
});
