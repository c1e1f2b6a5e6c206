// Benchmark page: typing into the command palette over a large workspace,
// against the same key presses in a plain text field.
import { createRoot, type Root } from "react-dom/client";
import { flushSync } from "react-dom";
import { useState } from "react";
import { CommandPalette, filterPalette } from "../../ui/palette";
import { PreferencesDialog } from "../../ui/preferences";
import { DEFAULT_SETTINGS, type Settings } from "../../ui/settings/settings";
import "../../ui/settings/app.css";

type Kind = "palette" | "field";

export function makeFiles(count: number): string[] {
  const files: string[] = [];
  for (let i = 0; i < count; i += 1) {
    files.push(`/home/ana/Notas/carpeta-${i % 97}/tema-${i % 13}/nota-${i}.md`);
  }
  return files;
}

const host = document.getElementById("root")!;
let root: Root | null = null;
const samples: number[] = [];
/** Key press → the first painted frame whose list is drawn for the text typed. */
const listSamples: number[] = [];
let armed = false;
const noop = () => {};

function Field() {
  const [text, setText] = useState("");
  return <input id="plain" value={text} onChange={(e) => setText(e.target.value)} autoComplete="off" />;
}

function mount(kind: Kind, count: number) {
  root?.unmount();
  root = createRoot(host);
  if (kind === "field") {
    flushSync(() => root!.render(<Field />));
    (document.getElementById("plain") as HTMLInputElement).focus();
  } else {
    const files = makeFiles(count);
    flushSync(() =>
      root!.render(
        <CommandPalette
          docs={[]}
          files={files}
          onSelectDoc={noop}
          onOpenFile={noop}
          onRunCommand={noop}
        />,
      ),
    );
    flushSync(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true }));
    });
  }
  samples.length = 0;
  listSamples.length = 0;
}

// A key press starts the clock; the first frame after it, once painted, stops it.
window.addEventListener(
  "keydown",
  () => {
    if (!armed) return;
    const t0 = performance.now();
    requestAnimationFrame(() => {
      setTimeout(() => samples.push(performance.now() - t0), 0);
    });
    const field = document.activeElement as HTMLInputElement | null;
    const before = field?.value;
    const listed = () => {
      const list = document.querySelector('[role="listbox"]');
      if (field?.value !== before && (list === null || list.getAttribute("aria-busy") !== "true")) {
        setTimeout(() => listSamples.push(performance.now() - t0), 0);
      } else requestAnimationFrame(listed);
    };
    requestAnimationFrame(listed);
  },
  true,
);

function Preferences({ theme }: { theme: "dark" | "light" }) {
  const [settings, setSettings] = useState<Settings>({ ...DEFAULT_SETTINGS, themeMode: theme });
  return (
    <PreferencesDialog
      open
      onOpenChange={noop}
      settings={settings}
      onChange={(patch) => setSettings((s) => ({ ...s, ...patch }))}
      currentRoot="/home/ana/Documentos/Notas de trabajo/2026/proyectos en curso/plumeta"
      onChooseRoot={noop}
      onExportHtml={noop}
      onOpenPrint={noop}
    />
  );
}

/** Shows one dialog in one theme, for screenshots. */
function showcase(kind: "palette" | "preferences", theme: "dark" | "light") {
  document.documentElement.classList.toggle("dark", theme === "dark");
  if (kind === "palette") {
    mount("palette", 400);
    return;
  }
  root?.unmount();
  root = createRoot(host);
  flushSync(() => root!.render(<Preferences theme={theme} />));
}

const api = {
  showcase,
  mount,
  arm(on: boolean) {
    armed = on;
  },
  count: () => Math.min(samples.length, listSamples.length),
  samples: () => [...samples],
  listSamples: () => [...listSamples],
  focused: () => (document.activeElement as HTMLInputElement | null)?.value ?? null,
  filterTime(query: string, count: number) {
    const files = makeFiles(count);
    filterPalette("x", [], files);
    const t0 = performance.now();
    const n = filterPalette(query, [], files).files.length;
    return [performance.now() - t0, n];
  },
  rows: () => document.querySelectorAll('[role="option"]').length,
};
(window as unknown as { bench: typeof api }).bench = api;
