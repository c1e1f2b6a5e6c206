import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { CommandPalette, type CommandPaletteProps } from "./CommandPalette";
import type { PaletteDoc } from "./filterPalette";

// Dialogs driven through simulated pointer and keys are slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const ROOT = "/home/ana/Notas";
const DOCS: PaletteDoc[] = [
  { id: "doc-1", name: "Sin título.md", path: "" },
  { id: "doc-2", name: "guia.md", path: `${ROOT}/guia.md` },
];
const FILES = [`${ROOT}/guia.md`, `${ROOT}/LEEME.md`, `${ROOT}/diario/enero.md`];
const ACTION_VALUES = [
  "action:open",
  "action:new",
  "action:workspace-search",
  "action:theme",
  "action:zoom-in",
  "action:zoom-out",
  "action:zoom-reset",
  "action:outline",
];
const ALL_VALUES = ["doc:doc-1", "doc:doc-2", `file:${ROOT}/LEEME.md`, `file:${ROOT}/diario/enero.md`, ...ACTION_VALUES];

function setup(overrides: Partial<CommandPaletteProps> = {}) {
  const props: CommandPaletteProps = {
    docs: DOCS,
    files: FILES,
    onSelectDoc: vi.fn(),
    onOpenFile: vi.fn(),
    onRunCommand: vi.fn(),
    ...overrides,
  };
  const user = userEvent.setup();
  const view = render(<CommandPalette {...props} />);
  return { props, user, view };
}

const pressWindowKey = (init: KeyboardEventInit) =>
  act(() => {
    window.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }));
  });

const field = () => screen.getByRole("combobox", { name: "Buscar archivos, documentos y comandos" });
const values = () => screen.queryAllByRole("option").map((o) => o.getAttribute("data-value"));
const highlighted = () => {
  const selected = screen.queryAllByRole("option").filter((o) => o.getAttribute("aria-selected") === "true");
  expect(selected.length).toBeLessThanOrEqual(1);
  return selected[0]?.getAttribute("data-value") ?? null;
};
const isOpen = () => screen.queryByRole("dialog") !== null;

async function openWithShortcut(user: ReturnType<typeof userEvent.setup>) {
  await user.keyboard("{Control>}k{/Control}");
  expect(isOpen()).toBe(true);
}

describe("CommandPalette opening and closing", () => {
  it.each([
    ["Ctrl+K", { key: "k", ctrlKey: true }],
    ["⌘K", { key: "k", metaKey: true }],
    ["Ctrl+Shift+K", { key: "K", ctrlKey: true, shiftKey: true }],
    ["⌘ and Alt with K", { key: "k", metaKey: true, altKey: true }],
  ])("%s toggles it and has its default action prevented", (_name, init) => {
    setup();
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    act(() => {
      window.dispatchEvent(event);
    });
    expect(event.defaultPrevented).toBe(true);
    expect(isOpen()).toBe(true);
    pressWindowKey(init);
    expect(isOpen()).toBe(false);
  });

  it.each([
    ["K alone", { key: "k" }],
    ["Alt+K", { key: "k", altKey: true }],
    ["Ctrl+L", { key: "l", ctrlKey: true }],
  ])("%s does nothing", (_name, init) => {
    setup();
    pressWindowKey(init);
    expect(isOpen()).toBe(false);
  });

  it("puts the focus in the search field and names itself", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    expect(document.activeElement).toBe(field());
    const dialog = screen.getByRole("dialog", { name: "Paleta de comandos" });
    const description = document.getElementById(dialog.getAttribute("aria-describedby") ?? "");
    expect(description?.textContent).toBe(
      "Busca un documento abierto, un archivo del espacio de trabajo o una acción de Plumeta.",
    );
    expect(field().getAttribute("placeholder")).toBe("Buscar documentos, archivos o >comandos…");
    expect(field().getAttribute("autocomplete")).toBe("off");
    expect(field().getAttribute("spellcheck")).toBe("false");
  });

  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>]>([
    ["Ctrl+K", async (user) => user.keyboard("{Control>}k{/Control}")],
    ["the rail button's key press", async () => pressWindowKey({ key: "k", metaKey: true })],
    ["Escape", async (user) => user.keyboard("{Escape}")],
    [
      "a click outside",
      async () => {
        const overlay = document.querySelector(".plumeta-palette__overlay");
        expect(overlay).not.toBeNull();
        await act(async () => {
          fireEvent.pointerDown(overlay as Element);
          fireEvent.click(overlay as Element);
        });
      },
    ],
  ])("closing with %s empties the query", async (_name, closeIt) => {
    const { user } = setup();
    await openWithShortcut(user);
    await user.type(field(), "leeme");
    expect(values()).toEqual([`file:${ROOT}/LEEME.md`, ...ACTION_VALUES]);
    await closeIt(user);
    expect(isOpen()).toBe(false);
    pressWindowKey({ key: "k", ctrlKey: true });
    expect(field()).toHaveProperty("value", "");
    expect(values()).toEqual(ALL_VALUES);
    expect(highlighted()).toBe("doc:doc-1");
  });

  it("stops listening when it goes away", () => {
    const { view } = setup();
    view.unmount();
    const event = new KeyboardEvent("keydown", { key: "k", ctrlKey: true, cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });
});

describe("CommandPalette list", () => {
  it("shows the groups in order, with labels, paths and shortcut labels", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    expect(values()).toEqual(ALL_VALUES);
    const headings = [...document.querySelectorAll(".plumeta-palette__heading")].map((h) => h.textContent);
    expect(headings).toEqual(["DOCUMENTOS", "ARCHIVOS", "ACCIONES"]);
    const file = screen.getAllByRole("option")[2] as HTMLElement;
    expect(file.textContent).toBe(`LEEME.md${ROOT}/LEEME.md`);
    const untitled = screen.getAllByRole("option")[0] as HTMLElement;
    expect(untitled.textContent).toBe("Sin título.md");
    const actions = screen.getAllByRole("option").slice(4).map((o) => o.textContent);
    expect(actions).toEqual([
      "Abrir archivo…Ctrl+O",
      "Nuevo documentoCtrl+N",
      "Buscar en el espacio de trabajoCtrl+Shift+F",
      "Alternar tema",
      "Aumentar zoomCtrl++",
      "Reducir zoomCtrl+\u2212",
      "Restablecer zoomCtrl+0",
      "Mostrar / ocultar el esquemaCtrl+Shift+T",
    ]);
    const hints = [...document.querySelectorAll(".plumeta-palette__footer kbd")].map((k) => k.textContent);
    expect(hints).toEqual(["↑↓ navegar", "↵ abrir", "esc cerrar"]);
  });

  it("leaves out empty groups and keeps the actions when nothing matches", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    await user.type(field(), ">nada");
    expect(values()).toEqual(ACTION_VALUES);
    const headings = [...document.querySelectorAll(".plumeta-palette__heading")].map((h) => h.textContent);
    expect(headings).toEqual(["ACCIONES"]);
    expect(highlighted()).toBe("action:open");
  });
});

describe("CommandPalette highlight and keys", () => {
  it("moves with the arrows and stops at both ends", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    expect(highlighted()).toBe("doc:doc-1");
    await user.keyboard("{ArrowUp}");
    expect(highlighted()).toBe("doc:doc-1");
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(highlighted()).toBe(`file:${ROOT}/LEEME.md`);
    await user.keyboard("{End}");
    expect(highlighted()).toBe("action:outline");
    await user.keyboard("{ArrowDown}");
    expect(highlighted()).toBe("action:outline");
    await user.keyboard("{Home}");
    expect(highlighted()).toBe("doc:doc-1");
  });

  it.each([
    ["Ctrl+N", "{Control>}n{/Control}", `file:${ROOT}/LEEME.md`],
    ["Ctrl+J", "{Control>}j{/Control}", `file:${ROOT}/LEEME.md`],
    ["Ctrl+P", "{Control>}p{/Control}", "doc:doc-1"],
    ["⌘+ArrowDown", "{Meta>}{ArrowDown}{/Meta}", "action:outline"],
    ["⌘+ArrowUp", "{Meta>}{ArrowUp}{/Meta}", "doc:doc-1"],
    ["Alt+ArrowDown", "{Alt>}{ArrowDown}{/Alt}", `file:${ROOT}/LEEME.md`],
    ["Alt+ArrowUp", "{Alt>}{ArrowUp}{/Alt}", "doc:doc-1"],
    ["X alone (typed, matching nothing)", "x", "action:open"],
  ])("%s from the second document", async (_name, keys, expected) => {
    const { user } = setup();
    await openWithShortcut(user);
    await user.keyboard("{ArrowDown}");
    expect(highlighted()).toBe("doc:doc-2");
    await user.keyboard(keys);
    expect(highlighted()).toBe(expected);
  });

  it("keeps its navigation keys from the window; only its own key goes on, and closes it", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    const reached: string[] = [];
    const onWindowKey = (event: KeyboardEvent) => {
      if (event.key !== "Control") reached.push(`${event.ctrlKey ? "Ctrl+" : ""}${event.key}`);
    };
    window.addEventListener("keydown", onWindowKey);
    try {
      await user.keyboard("{Control>}n{/Control}{Control>}j{/Control}{Control>}p{/Control}{ArrowDown}{End}");
      expect(highlighted()).toBe("action:outline");
      expect(reached).toEqual([]);
      await user.keyboard("{Control>}k{/Control}");
      expect(reached).toEqual(["Ctrl+k"]);
      expect(isOpen()).toBe(false);
    } finally {
      window.removeEventListener("keydown", onWindowKey);
    }
  });

  it("Alt+arrows walk group by group and step one entry where no group is left", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    const seen: (string | null)[] = [];
    for (let i = 0; i < 3; i += 1) {
      await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
      seen.push(highlighted());
    }
    expect(seen).toEqual([`file:${ROOT}/LEEME.md`, "action:open", "action:new"]);
    await user.keyboard("{Alt>}{ArrowUp}{/Alt}");
    expect(highlighted()).toBe(`file:${ROOT}/LEEME.md`);
    await user.keyboard("{Alt>}{ArrowUp}{/Alt}{Alt>}{ArrowUp}{/Alt}");
    expect(highlighted()).toBe("doc:doc-1");
  });

  it("goes back to the first entry after typing", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    await user.keyboard("{End}");
    await user.type(field(), "leeme");
    expect(highlighted()).toBe(`file:${ROOT}/LEEME.md`);
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(highlighted()).toBe("action:new");
    await user.keyboard("{Backspace}");
    expect(highlighted()).toBe(`file:${ROOT}/LEEME.md`);
    await user.keyboard("{Control>}a{/Control}{Backspace}");
    expect(highlighted()).toBe("doc:doc-1");
  });

  it("ignores key presses of an input-method composition", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    fireEvent.keyDown(field(), { key: "ArrowDown", isComposing: true });
    fireEvent.keyDown(field(), { key: "ArrowDown", keyCode: 229 });
    expect(highlighted()).toBe("doc:doc-1");
    fireEvent.keyDown(field(), { key: "ArrowDown" });
    expect(highlighted()).toBe("doc:doc-2");
  });

  it("highlights the entry under the pointer", async () => {
    const { user } = setup();
    await openWithShortcut(user);
    const target = screen.getAllByRole("option")[3] as HTMLElement;
    fireEvent.pointerMove(target);
    expect(highlighted()).toBe(`file:${ROOT}/diario/enero.md`);
    expect(field().getAttribute("aria-activedescendant")).toBe(target.id);
  });
});

describe("CommandPalette choosing", () => {
  it.each<[string, string, (p: CommandPaletteProps) => unknown, unknown[]]>([
    ["the untitled document", "doc:doc-1", (p) => p.onSelectDoc, ["doc-1"]],
    ["a workspace file", `file:${ROOT}/diario/enero.md`, (p) => p.onOpenFile, [`${ROOT}/diario/enero.md`]],
    ["Abrir archivo…", "action:open", (p) => p.onRunCommand, ["open"]],
    ["Nuevo documento", "action:new", (p) => p.onRunCommand, ["new"]],
    ["Alternar tema", "action:theme", (p) => p.onRunCommand, ["theme"]],
    ["Aumentar zoom", "action:zoom-in", (p) => p.onRunCommand, ["zoom-in"]],
    ["Reducir zoom", "action:zoom-out", (p) => p.onRunCommand, ["zoom-out"]],
    ["Restablecer zoom", "action:zoom-reset", (p) => p.onRunCommand, ["zoom-reset"]],
    ["Mostrar / ocultar el esquema", "action:outline", (p) => p.onRunCommand, ["outline"]],
  ])("Enter on %s closes and runs it once", async (_name, value, pick, args) => {
    const { user, props } = setup();
    await openWithShortcut(user);
    while (highlighted() !== value) await user.keyboard("{ArrowDown}");
    await user.keyboard("{Enter}");
    expect(pick(props)).toHaveBeenCalledTimes(1);
    expect(pick(props)).toHaveBeenCalledWith(...args);
    expect(isOpen()).toBe(false);
    const all = [props.onSelectDoc, props.onOpenFile, props.onRunCommand];
    expect(all.reduce((n, f) => n + (f as ReturnType<typeof vi.fn>).mock.calls.length, 0)).toBe(1);
  });

  it("a click chooses the clicked entry after a filtered query", async () => {
    const { user, props } = setup();
    await openWithShortcut(user);
    await user.type(field(), "  GUIA ");
    expect(values()).toEqual(["doc:doc-2", ...ACTION_VALUES]);
    await user.click(screen.getByText("guia.md"));
    expect(props.onSelectDoc).toHaveBeenCalledWith("doc-2");
    expect(isOpen()).toBe(false);
    pressWindowKey({ key: "k", ctrlKey: true });
    expect(field()).toHaveProperty("value", "");
  });

  it("Enter on an empty list of documents and files runs Abrir archivo…", async () => {
    const { user, props } = setup({ docs: [], files: [] });
    await openWithShortcut(user);
    await user.keyboard("{Enter}");
    expect(props.onRunCommand).toHaveBeenCalledTimes(1);
    expect(props.onRunCommand).toHaveBeenCalledWith("open");
  });
});

describe("CommandPalette with a large workspace", () => {
  const many = Array.from({ length: 20000 }, (_, i) => `${ROOT}/carpeta-${i % 50}/nota-${i}.md`);
  // Keys with no pause between them: no frame passes, so the list is still behind.
  const quick = () => userEvent.setup({ delay: null });

  it("puts only the rows near the visible window on the page and reaches every entry", async () => {
    const { user, props } = setup({ docs: [], files: many });
    await openWithShortcut(user);
    expect(screen.getAllByRole("option").length).toBeLessThan(60);
    expect(highlighted()).toBe(`file:${many[0]}`);

    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    expect(highlighted()).toBe("action:open");
    await user.keyboard("{ArrowUp}");
    expect(highlighted()).toBe(`file:${many[19999]}`);
    expect(screen.getAllByRole("option").length).toBeLessThan(60);

    await user.keyboard("{Home}");
    expect(highlighted()).toBe(`file:${many[0]}`);
    await user.keyboard("{Enter}");
    expect(props.onOpenFile).toHaveBeenCalledWith(many[0]);
  });

  it("filters the whole list, not only the rows on the page, once the field is drawn", async () => {
    const { user } = setup({ docs: [], files: many });
    await openWithShortcut(user);
    await quick().type(field(), "nota-19999.");
    // The keystroke's frame holds the field alone; the list comes after it.
    expect(field()).toHaveProperty("value", "nota-19999.");
    expect(screen.getByRole("listbox").getAttribute("aria-busy")).toBe("true");
    await waitFor(() => expect(values()).toEqual([`file:${many[19999]}`, ...ACTION_VALUES]));
    expect(screen.getByRole("listbox").getAttribute("aria-busy")).toBe("false");
  });

  it.each([
    ["Enter", "{Enter}", many[19999]],
    ["an arrow, then Enter", "{ArrowDown}{Enter}", null],
  ])("%s pressed before the list catches up acts on what is typed", async (_name, keys, file) => {
    const { user, props } = setup({ docs: [], files: many });
    await openWithShortcut(user);
    const keyboard = quick();
    await keyboard.type(field(), "nota-19999.");
    expect(screen.getByRole("listbox").getAttribute("aria-busy")).toBe("true");
    await keyboard.keyboard(keys);
    if (file === null) {
      // The second entry for that query: the first action.
      expect(props.onRunCommand).toHaveBeenCalledWith("open");
      expect(props.onOpenFile).not.toHaveBeenCalled();
    } else expect(props.onOpenFile).toHaveBeenCalledWith(file);
    expect(isOpen()).toBe(false);
  });

  it("a click picks from the list as drawn while the typed query is pending", async () => {
    const { user, props } = setup({ docs: [], files: many });
    await openWithShortcut(user);
    await quick().type(field(), "nota-19999.");
    expect(screen.getByRole("listbox").getAttribute("aria-busy")).toBe("true");
    fireEvent.click(screen.getAllByRole("option")[1] as HTMLElement);
    expect(props.onOpenFile).toHaveBeenCalledWith(many[1]);
  });
});
