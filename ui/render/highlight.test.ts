import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { bundledLanguagesInfo } from "shiki/langs";
import { LANGUAGE_ALIASES, LANGUAGE_IDS } from "./languages.fixture";
import { serveAssetsFromDisk } from "./test-wasm";
import {
  adoptHighlightedPre,
  getHighlighter,
  highlightFence,
  renderHighlightedHtml,
} from "./highlight";
import { renderDiagramFigure, renderPlainCode } from "./markdown";

beforeAll(() => {
  serveAssetsFromDisk();
});

const preOf = (figure: string) => figure.slice(figure.indexOf("<pre"));

describe("language table", () => {
  it("is exactly the bundle Shiki ships", () => {
    expect(LANGUAGE_IDS).toHaveLength(218);
    expect(Object.keys(LANGUAGE_ALIASES)).toHaveLength(68);
    expect(bundledLanguagesInfo.map((info) => info.id)).toEqual(LANGUAGE_IDS);
    const shipped = Object.fromEntries(
      bundledLanguagesInfo.filter((info) => info.aliases?.length).map((info) => [info.id, info.aliases]),
    );
    expect(shipped).toEqual(LANGUAGE_ALIASES);
  });

  it("resolves every identifier and alias to a loaded grammar", { timeout: 240_000 }, async () => {
    const names = [...LANGUAGE_IDS, ...Object.values(LANGUAGE_ALIASES).flat()];
    const notHighlighted: string[] = [];
    for (const lang of names) {
      const figure = await highlightFence({ lang, code: "x\n" }, "dark");
      if (!figure.includes('<pre class="plumeta-pre shiki catppuccin-mocha"')) notHighlighted.push(lang);
    }
    expect(notHighlighted).toEqual([]);
    const loaded = new Set((await getHighlighter()).getLoadedLanguages());
    expect(names.filter((name) => !loaded.has(name))).toEqual([]);
  });
});

describe("highlightFence", () => {
  it.each([
    ["js", "javascript"],
    ["py", "python"],
    ["sh", "shellscript"],
    ["yml", "yaml"],
    ["c++", "cpp"],
    ["c#", "csharp"],
    ["mmd", "mermaid"],
  ])("highlights alias %s with the grammar of %s", async (alias, id) => {
    const code = "a = b(1) # c\nif x then y\n";
    // The first pass compiles the grammar and, on a busy machine, may run
    // into the per-line time limit; compare warm results.
    await Promise.all([highlightFence({ lang: alias, code }, "dark"), highlightFence({ lang: id, code }, "dark")]);
    const viaAlias = await highlightFence({ lang: alias, code }, "dark");
    const viaId = await highlightFence({ lang: id, code }, "dark");
    expect(viaAlias).toContain(`<figcaption class="plumeta-lang">${alias.toUpperCase()}</figcaption>`);
    expect(preOf(viaAlias)).toBe(preOf(viaId));
  });

  it.each([
    ["dark", "catppuccin-mocha", "#cdd6f4", "#CBA6F7"],
    ["light", "catppuccin-latte", "#4c4f69", "#8839EF"],
  ] as const)("highlights in the %s theme with %s and no background", async (theme, name, text, keyword) => {
    await highlightFence({ lang: "ts", code: "let warm = 0;\n" }, theme);
    const figure = await highlightFence({ lang: "ts", code: "const a = 1;\n" }, theme);
    expect(figure.startsWith('<figure class="plumeta-code"><figcaption class="plumeta-lang">TS</figcaption>')).toBe(true);
    expect(figure).toContain(`<pre class="plumeta-pre shiki ${name}" style="color:${text}" tabindex="0"><code>`);
    expect(figure).toContain(`<span style="color:${keyword}">const</span>`);
    expect(figure).not.toMatch(/background/);
    expect(figure.endsWith('<span class="line"></span></code></pre></figure>')).toBe(true);
  });

  it("colours special text names in the theme's default colour", async () => {
    const figure = await highlightFence({ lang: "text", code: "plain <x>\n" }, "light");
    expect(figure).toBe(
      '<figure class="plumeta-code"><figcaption class="plumeta-lang">TEXT</figcaption>' +
        '<pre class="plumeta-pre shiki catppuccin-latte" style="color:#4c4f69" tabindex="0"><code>' +
        '<span class="line"><span>plain &#x3C;x></span></span>\n<span class="line"><span></span></span></code></pre></figure>',
    );
  });

  it("interprets ANSI escapes with the theme's terminal colours", async () => {
    const figure = await highlightFence({ lang: "ansi", code: "\u001b[31mred\u001b[0m\n" }, "dark");
    expect(figure).toContain('<span style="color:#f38ba8">red</span>');
  });

  it.each(["javasript", "constructor", "__proto__", "toString", "c&<>"])(
    "shows unknown language %s as plain code with its label",
    async (lang) => {
      const fence = { lang, code: "a < b\n" };
      expect(await highlightFence(fence, "dark")).toBe(renderPlainCode(fence));
    },
  );

  it("leaves blocks without a language plain", async () => {
    const fence = { lang: "", code: "x\n" };
    expect(await highlightFence(fence, "light")).toBe(renderPlainCode(fence));
  });
});

describe("tokenising time limit", () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  // Each reading of the clock moves it by `steps[i]` milliseconds.
  function clock(steps: number[]) {
    let now = 0;
    let i = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += steps[Math.min(i++, steps.length - 1)]!));
  }

  it.each([
    ["an overrun first pass is redone and the complete result kept", [0, 600, 0, 10], 2, 0],
    ["results that keep overrunning are never kept", [0, 600], 2, 2],
  ])("%s", async (_name, steps, firstCalls, laterCalls) => {
    const instance = await getHighlighter();
    const fence = { lang: "ts", code: `let n${steps.join("")} = ${Math.random()};\n` };
    const spy = vi.spyOn(instance, "codeToHtml");
    clock(steps);
    const first = await highlightFence(fence, "dark");
    expect(spy).toHaveBeenCalledTimes(firstCalls);
    expect(first).toContain("plumeta-pre shiki");
    spy.mockClear();
    expect(await highlightFence(fence, "dark")).toBe(first);
    expect(spy).toHaveBeenCalledTimes(laterCalls);
  });
});

describe("renderHighlightedHtml", () => {
  it("fills every placeholder in order and leaves diagrams alone", async () => {
    const html = await renderHighlightedHtml(
      "# T\n\n```py\nx = 1\n```\n\n```mermaid\ngraph TD\n```\n\n    plain\n\n```js\nlet y\n```",
      { theme: "dark" },
    );
    const py = await highlightFence({ lang: "py", code: "x = 1\n" }, "dark");
    const js = await highlightFence({ lang: "js", code: "let y\n" }, "dark");
    expect(html).toBe(
      "<h1>T</h1>\n" + py + renderDiagramFigure("graph TD\n") + renderPlainCode({ lang: "", code: "plain\n" }) + js,
    );
  });

  it("renders a missing text as nothing", async () => {
    expect(await renderHighlightedHtml(undefined, { theme: "light" })).toBe("");
  });
});

describe("adoptHighlightedPre", () => {
  it.each([
    [
      "Shiki's own pre",
      '<pre class="shiki catppuccin-mocha" style="background-color:#1e1e2e;color:#cdd6f4" tabindex="0"><code></code></pre>',
      '<pre class="plumeta-pre shiki catppuccin-mocha" style="color:#cdd6f4" tabindex="0"><code></code></pre>',
    ],
    [
      "background last without semicolon",
      '<pre class="a" style="color:#fff;background-color:#000">',
      '<pre class="plumeta-pre a" style="color:#fff;">',
    ],
    [
      "only the first pre is touched",
      '<pre class="a" style="background-color:#000;color:red"><pre class="b" style="background-color:#111">',
      '<pre class="plumeta-pre a" style="color:red"><pre class="b" style="background-color:#111">',
    ],
    [
      "a data-class attribute is not the class",
      '<pre data-class="x" class="y">',
      '<pre data-class="x" class="plumeta-pre y">',
    ],
    ["a pre without class gets one", "<pre style=\"color:red\">", '<pre class="plumeta-pre" style="color:red">'],
    ["no pre at all", "<code>x</code>", "<code>x</code>"],
  ])("%s", (_name, input, expected) => {
    expect(adoptHighlightedPre(input)).toBe(expected);
  });
});
