// Syntax highlighting of code blocks with Shiki. The highlighter, its
// Oniguruma engine (a WebAssembly file fetched on first use), the two themes
// and each grammar are loaded only when a block first needs them. Every
// failure falls back to plain code; highlighting never fails a rendering.
import type { HighlighterCore } from "shiki/core";
import onigWasmUrl from "shiki/onig.wasm?url";
import {
  fillCodePlaceholders,
  renderMarkdown,
  renderPlainCode,
  wrapCodeFigure,
  type FenceRecord,
  type RenderOptions,
  type RenderResult,
} from "./markdown";

export type ResolvedTheme = "dark" | "light";

export const HIGHLIGHT_THEMES: Record<ResolvedTheme, string> = {
  dark: "catppuccin-mocha",
  light: "catppuccin-latte",
};

/** Names Shiki renders without a grammar. */
const SPECIAL_LANGUAGES = new Set(["text", "plaintext", "txt", "plain", "ansi"]);

let highlighter: Promise<HighlighterCore> | null = null;

async function fetchEngineWasm(): Promise<ArrayBuffer> {
  const response = await fetch(onigWasmUrl);
  // Custom-scheme responses may carry status 0; a bad body fails to compile.
  if (!response.ok && response.status !== 0) {
    throw new Error(`engine asset unavailable (${response.status})`);
  }
  return response.arrayBuffer();
}

async function createSharedHighlighter(): Promise<HighlighterCore> {
  const [{ createHighlighterCore }, { createOnigurumaEngine }] = await Promise.all([
    import("shiki/core"),
    import("shiki/engine/oniguruma"),
  ]);
  return createHighlighterCore({
    themes: [
      import("shiki/themes/catppuccin-mocha.mjs"),
      import("shiki/themes/catppuccin-latte.mjs"),
    ],
    langs: [],
    engine: createOnigurumaEngine(fetchEngineWasm()),
  });
}

/**
 * The one highlighter of the page. Created on the first call; a creation that
 * failed stays failed, so code stays plain for the rest of the run.
 */
export function getHighlighter(): Promise<HighlighterCore> {
  if (!highlighter) {
    highlighter = createSharedHighlighter();
    // The rejection is observed by every caller; keep it from being reported
    // as unhandled when nobody is waiting yet.
    highlighter.catch(() => undefined);
  }
  return highlighter;
}

// One load per language, shared by every block that waits for it: a document
// with hundreds of blocks in one language loads its grammar once.
const languageLoads = new Map<string, Promise<void>>();

function ensureLanguage(instance: HighlighterCore, lang: string): Promise<void> {
  if (SPECIAL_LANGUAGES.has(lang)) return Promise.resolve();
  let load = languageLoads.get(lang);
  if (!load) {
    load = (async () => {
      if (instance.getLoadedLanguages().includes(lang)) return;
      const { bundledLanguages } = await import("shiki/langs");
      if (!Object.hasOwn(bundledLanguages, lang)) {
        throw new Error(`unknown language: ${lang}`);
      }
      await instance.loadLanguage(bundledLanguages[lang as keyof typeof bundledLanguages]);
    })();
    load.catch(() => undefined);
    languageLoads.set(lang, load);
  }
  return load;
}

const PRE_START = /<pre\b([^>]*)>/;

/**
 * Adapts Shiki's `pre` to the readable stylesheet: "plumeta-pre" goes first in
 * its class list and the theme's background colour is dropped, leaving the
 * text colour.
 */
export function adoptHighlightedPre(html: string): string {
  return html.replace(PRE_START, (_tag, attrs: string) => {
    let adopted = attrs;
    if (/\sclass=(["'])/.test(adopted)) {
      adopted = adopted.replace(/(\sclass=)(["'])/, "$1$2plumeta-pre ");
    } else {
      adopted = ` class="plumeta-pre"${adopted}`;
    }
    adopted = adopted.replace(
      /(\sstyle=)(["'])(.*?)\2/,
      (_style, name: string, quote: string, value: string) =>
        `${name}${quote}${value.replace(/background-color\s*:[^;]*;?/gi, "")}${quote}`,
    );
    return `<pre${adopted}>`;
  });
}

// Highlighted figures are pure functions of (theme, lang, code); a bounded
// cache spares re-highlighting every unchanged block on each keystroke.
// A line whose tokenising overruns the time limit is left partly uncoloured,
// so a result that took that long is tried once more and never kept.
const TOKENIZE_TIME_LIMIT_MS = 500;
const CACHE_MAX_ENTRIES = 2000;
const CACHE_MAX_CHARS = 16 * 1024 * 1024;
const figureCache = new Map<string, string>();
let cachedChars = 0;

function cacheGet(key: string): string | undefined {
  const value = figureCache.get(key);
  if (value !== undefined) {
    figureCache.delete(key);
    figureCache.set(key, value);
  }
  return value;
}

function cachePut(key: string, value: string): void {
  const size = key.length + value.length;
  if (size > CACHE_MAX_CHARS / 4 || figureCache.has(key)) return;
  figureCache.set(key, value);
  cachedChars += size;
  for (const [oldKey, oldValue] of figureCache) {
    if (figureCache.size <= CACHE_MAX_ENTRIES && cachedChars <= CACHE_MAX_CHARS) break;
    figureCache.delete(oldKey);
    cachedChars -= oldKey.length + oldValue.length;
  }
}

/** The code figure of one block, highlighted, or plain on any failure. */
export async function highlightFence(fence: FenceRecord, theme: ResolvedTheme): Promise<string> {
  if (!fence.lang) return renderPlainCode(fence);
  const key = `${theme}\u0000${fence.lang}\u0000${fence.code}`;
  const cached = cacheGet(key);
  if (cached !== undefined) return cached;
  try {
    const instance = await getHighlighter();
    await ensureLanguage(instance, fence.lang);
    const options = { lang: fence.lang, theme: HIGHLIGHT_THEMES[theme], tokenizeTimeLimit: TOKENIZE_TIME_LIMIT_MS };
    let started = performance.now();
    let shikiHtml = instance.codeToHtml(fence.code, options);
    if (performance.now() - started >= TOKENIZE_TIME_LIMIT_MS) {
      // Most likely the first use of the grammar, whose expressions were
      // compiled on the way; a second pass is fast and complete.
      started = performance.now();
      shikiHtml = instance.codeToHtml(fence.code, options);
    }
    const figure = wrapCodeFigure(fence, adoptHighlightedPre(shikiHtml));
    if (performance.now() - started < TOKENIZE_TIME_LIMIT_MS) cachePut(key, figure);
    return figure;
  } catch {
    return renderPlainCode(fence);
  }
}

/** Fills a render result's placeholders with highlighted code figures. */
export async function highlightRenderResult({ html, fences }: RenderResult, theme: ResolvedTheme): Promise<string> {
  const figures = await Promise.all(fences.map((fence) => highlightFence(fence, theme)));
  return fillCodePlaceholders(html, figures);
}

/** The complete rendering with every code block highlighted in `theme`. */
export async function renderHighlightedHtml(
  markdown: string | null | undefined,
  options: { theme: ResolvedTheme; render?: RenderOptions },
): Promise<string> {
  return highlightRenderResult(renderMarkdown(markdown, options.render), options.theme);
}
