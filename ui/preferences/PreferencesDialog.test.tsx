import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { PreferencesDialog, type PreferencesDialogProps } from "./PreferencesDialog";
import { DEFAULT_SETTINGS, getSettings, updateSettings, zoomIn, type Settings } from "../settings/settings";
import { useSettings } from "../settings/useSettings";

// Dialogs driven through simulated pointer and keys are slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

beforeAll(() => {
  // The drop-down asks for pointer capture and scrolls its items; jsdom has neither.
  const proto = Element.prototype as unknown as Record<string, unknown>;
  proto.hasPointerCapture ??= () => false;
  proto.releasePointerCapture ??= () => {};
  proto.setPointerCapture ??= () => {};
  proto.scrollIntoView ??= () => {};
});

function setup(overrides: Partial<PreferencesDialogProps> = {}) {
  const props: PreferencesDialogProps = {
    open: true,
    onOpenChange: vi.fn(),
    settings: DEFAULT_SETTINGS,
    onChange: vi.fn(),
    currentRoot: null,
    onChooseRoot: vi.fn(),
    onExportHtml: vi.fn(),
    onOpenPrint: vi.fn(),
    ...overrides,
  };
  const user = userEvent.setup();
  const view = render(<PreferencesDialog {...props} />);
  return { props, user, view };
}

const showSection = async (user: ReturnType<typeof userEvent.setup>, label: string) => {
  const nav = screen.getByRole("navigation", { name: "Secciones de preferencias" });
  await user.click(within(nav).getByRole("button", { name: label }));
};

const trigger = (title: string) => screen.getByRole("combobox", { name: title });

async function choose(user: ReturnType<typeof userEvent.setup>, title: string, label: string) {
  await user.click(trigger(title));
  await user.click(await screen.findByRole("option", { name: label }));
}

const currentPanel = () => document.querySelector("[data-panel]")?.getAttribute("data-panel");

const DROP_DOWNS: {
  section: string;
  title: string;
  shown: string;
  pick: string;
  patch: Partial<Settings>;
}[] = [
  { section: "Apariencia", title: "Tema", shown: "Automático", pick: "Oscuro", patch: { themeMode: "dark" } },
  {
    section: "Apariencia",
    title: "Tipografía de lectura",
    shown: "Sans serif",
    pick: "Serif editorial",
    patch: { previewFont: "serif" },
  },
  { section: "Apariencia", title: "Tamaño de lectura", shown: "13 px", pick: "16 px", patch: { previewFontSize: 16 } },
  { section: "Apariencia", title: "Zoom de texto", shown: "100%", pick: "75%", patch: { zoom: 75 } },
  { section: "Apariencia", title: "Vista al abrir", shown: "Dividida", pick: "Solo preview", patch: { defaultView: "preview" } },
  { section: "Editor", title: "Tamaño de letra", shown: "12 px", pick: "15 px", patch: { editorFontSize: 15 } },
  { section: "Editor", title: "Indentación con Tab", shown: "2 espacios", pick: "4 espacios", patch: { tabWidth: 4 } },
  { section: "Editor", title: "Ortografía", shown: "Español", pick: "Español e inglés", patch: { spellcheck: "both" } },
  { section: "Exportación", title: "Tamaño de página", shown: "A4", pick: "US Letter", patch: { pageSize: "letter" } },
];

describe("PreferencesDialog drop-downs", () => {
  it.each(DROP_DOWNS)("$title shows '$shown' and writes exactly $patch", async ({ section, title, shown, pick, patch }) => {
    const { user, props } = setup();
    await showSection(user, section);
    expect(trigger(title).textContent).toBe(shown);
    await choose(user, title, pick);
    expect(props.onChange).toHaveBeenCalledTimes(1);
    expect(props.onChange).toHaveBeenCalledWith(patch);
    expect(props.onOpenChange).not.toHaveBeenCalled();
  });

  it.each(DROP_DOWNS)("$title writes nothing when '$shown' is chosen again", async ({ section, title, shown }) => {
    const { user, props } = setup();
    await showSection(user, section);
    await choose(user, title, shown);
    expect(props.onChange).not.toHaveBeenCalled();
  });

  it("offers every allowed value, labelled", async () => {
    const { user } = setup();
    await user.click(trigger("Zoom de texto"));
    const labels = (await screen.findAllByRole("option")).map((o) => o.textContent);
    expect(labels).toEqual(["75%", "90%", "100%", "110%", "125%", "150%", "175%", "200%"]);
  });

  it("shows the labels of other chosen values", async () => {
    const settings: Settings = { ...DEFAULT_SETTINGS, themeMode: "light", zoom: 175, pageSize: "letter", tabWidth: 4 };
    const { user } = setup({ settings });
    expect(trigger("Tema").textContent).toBe("Claro");
    expect(trigger("Zoom de texto").textContent).toBe("175%");
    await showSection(user, "Editor");
    expect(trigger("Indentación con Tab").textContent).toBe("4 espacios");
    await showSection(user, "Exportación");
    expect(trigger("Tamaño de página").textContent).toBe("US Letter");
  });
});

describe("PreferencesDialog switches", () => {
  it.each([
    ["Editor", "Mostrar números de línea", { lineNumbers: false }],
    ["Editor", "Ajuste de línea", { wordWrap: true }],
    ["Archivos", "Confirmar al cerrar cambios", { confirmClose: false }],
  ] as const)("%s › %s writes %o", async (section, title, patch) => {
    const { user, props } = setup();
    await showSection(user, section);
    await user.click(screen.getByRole("switch", { name: title }));
    expect(props.onChange).toHaveBeenCalledTimes(1);
    expect(props.onChange).toHaveBeenCalledWith(patch);
  });
});

describe("PreferencesDialog with the settings store", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => localStorage.clear());

  function Owner() {
    const settings = useSettings();
    return (
      <PreferencesDialog
        open
        onOpenChange={() => {}}
        settings={settings}
        onChange={updateSettings}
        currentRoot={null}
        onChooseRoot={() => {}}
        onExportHtml={() => {}}
        onOpenPrint={() => {}}
      />
    );
  }

  it("follows a zoom change made while it is open", () => {
    render(<Owner />);
    expect(trigger("Zoom de texto").textContent).toBe("100%");
    act(() => zoomIn());
    expect(trigger("Zoom de texto").textContent).toBe("110%");
    act(() => updateSettings({ themeMode: "dark" }));
    expect(trigger("Tema").textContent).toBe("Oscuro");
  });

  it("stores a choice and writes nothing for the same choice again", async () => {
    const user = userEvent.setup();
    render(<Owner />);
    await choose(user, "Tamaño de lectura", "15 px");
    expect(getSettings().previewFontSize).toBe(15);
    const stored = localStorage.getItem("plumeta-settings");
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    await choose(user, "Tamaño de lectura", "15 px");
    expect(setItem).not.toHaveBeenCalled();
    expect(localStorage.getItem("plumeta-settings")).toBe(stored);
    setItem.mockRestore();
  });
});

describe("PreferencesDialog sections", () => {
  it("marks the current entry and shows only its section", async () => {
    const { user } = setup();
    const nav = screen.getByRole("navigation", { name: "Secciones de preferencias" });
    const entries = within(nav).getAllByRole("button");
    expect(entries.map((b) => b.textContent)).toEqual(["Apariencia", "Editor", "Archivos", "Exportación", "⌘Atajos"]);
    const current = () => entries.filter((b) => b.getAttribute("aria-current") === "true").map((b) => b.textContent);
    expect(current()).toEqual(["Apariencia"]);
    expect(currentPanel()).toBe("appearance");
    for (const [label, id] of [
      ["Editor", "editor"],
      ["Archivos", "files"],
      ["Exportación", "export"],
      ["Atajos", "shortcuts"],
    ] as const) {
      await showSection(user, label);
      expect(currentPanel()).toBe(id);
      expect(document.querySelectorAll("[data-panel]")).toHaveLength(1);
    }
    expect(current()).toEqual(["⌘Atajos"]);
  });

  it("takes the focus on opening, on the dialog itself", () => {
    setup();
    expect(document.activeElement).toBe(screen.getByRole("dialog", { name: "Preferencias" }));
  });

  it("starts on Apariencia at every opening", async () => {
    const { user, view, props } = setup();
    await showSection(user, "Atajos");
    view.rerender(<PreferencesDialog {...props} open={false} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    view.rerender(<PreferencesDialog {...props} open />);
    expect(currentPanel()).toBe("appearance");
    expect(screen.getByRole("heading", { name: "Apariencia" })).toBeTruthy();
  });

  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>]>([
    ["the × button", async (user) => user.click(screen.getByRole("button", { name: "Cerrar ajustes" }))],
    ["Escape", async (user) => user.keyboard("{Escape}")],
  ])("%s asks the owner to close and closes nothing itself", async (_name, act) => {
    const { user, props } = setup();
    await act(user);
    expect(props.onOpenChange).toHaveBeenCalledWith(false);
    expect(screen.getByRole("dialog", { name: "Preferencias" })).toBeTruthy();
  });
});

describe("PreferencesDialog files and export", () => {
  it("shows 'Sin carpeta elegida' without a root, the whole path as tooltip with one", async () => {
    const { user, view, props } = setup();
    await showSection(user, "Archivos");
    expect(screen.getByText("Sin carpeta elegida")).toBeTruthy();
    const root = "/home/ana/una/carpeta/con/un/nombre/muy/largo/que/no/cabe/en/la/fila/Notas";
    view.rerender(<PreferencesDialog {...props} currentRoot={root} />);
    const shown = screen.getByText(root);
    expect(shown.getAttribute("title")).toBe(root);
    expect(screen.queryByText("Sin carpeta elegida")).toBeNull();
  });

  it.each([
    ["Archivos", "Elegir carpeta…", "onChooseRoot"],
    ["Exportación", "Exportar ahora", "onExportHtml"],
    ["Exportación", "Abrir impresión", "onOpenPrint"],
  ] as const)("%s › %s calls %s and leaves the dialog open", async (section, label, handler) => {
    const { user, props } = setup();
    await showSection(user, section);
    await user.click(screen.getByRole("button", { name: label }));
    expect(props[handler]).toHaveBeenCalledTimes(1);
    expect(props.onOpenChange).not.toHaveBeenCalled();
    expect(props.onChange).not.toHaveBeenCalled();
  });

  it("writes the export note as two sentences one after the other", async () => {
    const { user } = setup();
    await showSection(user, "Exportación");
    const box = document.querySelector(".plumeta-prefs__notebox");
    expect(box?.textContent).toBe(
      "La impresión abre el documento en el navegador del sistema: elige ahí Imprimir o Guardar como PDF. Descargar Markdown crea una copia .md; exportar no sustituye al documento fuente.",
    );
  });
});

describe("PreferencesDialog shortcut labels", () => {
  afterEach(() => vi.restoreAllMocks());

  const LINUX = [
    ["Buscar archivos y contenido", "Ctrl+K"],
    ["Cerrar documento", "Ctrl+W"],
    ["Mostrar / ocultar explorador", "Ctrl+\\"],
    ["Preferencias", "Ctrl+,"],
    ["Abrir archivo", "Ctrl+O"],
    ["Guardar", "Ctrl+S"],
    ["Exportar HTML", "Ctrl+E"],
    ["Negrita / cursiva", "Ctrl+B / Ctrl+I"],
    ["Nuevo documento", "Ctrl+N"],
    ["Buscar / reemplazar en el documento", "Ctrl+F / Ctrl+H"],
    ["Buscar en el espacio de trabajo", "Ctrl+Shift+F"],
    ["Dividir editor", "Ctrl+D"],
    ["Aumentar / reducir zoom", "Ctrl++ / Ctrl+\u2212"],
    ["Restablecer zoom", "Ctrl+0"],
    ["Pestaña siguiente / anterior", "Ctrl+Tab / Ctrl+Shift+Tab"],
    ["Mostrar / ocultar esquema", "Ctrl+Shift+T"],
  ];
  const APPLE = LINUX.map(([action, keys]) => [action, (keys as string).replaceAll("Ctrl+", "⌘")]);

  it.each([
    ["Linux", "Linux x86_64", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", LINUX, "Ctrl++ / Ctrl+\u2212 / Ctrl+0"],
    ["macOS", "MacIntel", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", APPLE, "⌘+ / ⌘\u2212 / ⌘0"],
  ])("on %s", async (_name, platform, userAgent, rows, zoomKeys) => {
    vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(userAgent);
    const { user } = setup();
    expect(screen.getByText(`Escala editor y vista previa; ${zoomKeys} cambian el nivel.`)).toBeTruthy();
    await showSection(user, "Atajos");
    const table = [...document.querySelectorAll(".plumeta-prefs__shortcuts tr")].map((tr) =>
      [...tr.querySelectorAll("td")].map((td) => td.textContent),
    );
    expect(table).toEqual(rows);
  });
});
