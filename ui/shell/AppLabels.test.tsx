import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { App } from "./App";
import { COMMANDS, shortcutOf, type CommandId } from "../commands/commands";
import { updateSettings } from "../settings/settings";
import { setTransport } from "../host";
import { installLayoutShims } from "../editor/testing";
import { installResizeObserverShim } from "../editing/testing";

// On an Apple platform every label reads "⌘" and the key: a label written by
// hand as "Ctrl+…" anywhere in the window shows up here, and so does one that
// names another key than the command table.
beforeAll(() => {
  installLayoutShims();
  installResizeObserverShim();
  vi.spyOn(navigator, "platform", "get").mockReturnValue("MacIntel");
  const replies: Record<string, unknown> = { get_workspace: null, get_recents: [], "event:listen": 1, "launch:take_paths": [] };
  setTransport(async ({ cmd }) => JSON.stringify(replies[cmd] ?? null));
});
afterAll(() => {
  cleanup();
  setTransport(null);
  vi.restoreAllMocks();
});

const label = (id: CommandId) => shortcutOf(id, true);

/** Every text and tooltip on the page, one string. */
const pageText = () =>
  [
    document.body.textContent ?? "",
    ...Array.from(document.querySelectorAll("[title], [aria-label]"), (el) =>
      [el.getAttribute("title"), el.getAttribute("aria-label")].join(" "),
    ),
  ].join("\n");

describe("shortcut labels in the window", () => {
  it("are the command table's, in every tooltip, the palette and the preferences", { timeout: 120_000 }, async () => {
    render(<App />);
    const user = userEvent.setup();
    act(() => updateSettings({ zoom: 125 }));

    // Tooltips and texts of the rail, the tab row, the header, the status bar and the empty state.
    const rail = screen.getByRole("navigation", { name: "Barra de Plumeta" });
    for (const title of [
      `Mostrar / ocultar el explorador (${label("sidebar")})`,
      `Buscar archivos y comandos (${label("palette")})`,
      `Nuevo documento (${label("new")})`,
      `Preferencias (${label("settings")})`,
    ]) {
      expect(within(rail).getByTitle(title)).toBeTruthy();
    }
    expect(document.querySelector(".tab-row__new")?.getAttribute("title")).toBe(`Nuevo documento (${label("new")})`);
    expect(document.querySelector(".header__shortcut")?.textContent).toBe(label("save"));
    expect(
      screen.getByTitle(`Zoom de texto (${label("zoom-in")} / ${label("zoom-out")} / ${label("zoom-reset")})`),
    ).toBeTruthy();
    expect(pageText()).toContain(`Abre un archivo con ${label("open")} o crea uno nuevo con ${label("new")}.`);
    const empty = pageText();

    // With a document: the formatting toolbar and the export menu.
    fireEvent.click(screen.getByRole("button", { name: "Nuevo documento" }));
    await screen.findByLabelText("Editor de Markdown", { selector: "section" }, { timeout: 60_000 });
    expect(screen.getAllByRole("button", { name: `Negrita (${label("bold")})` }).length).toBeGreaterThan(0);
    expect(screen.getAllByRole("button", { name: `Cursiva (${label("italic")})` }).length).toBeGreaterThan(0);
    await user.click(screen.getByRole("button", { name: /^Exportar/ }));
    const exportItem = await screen.findByRole("menuitem", { name: /Exportar HTML/ });
    expect(exportItem.textContent).toContain(label("export"));
    await user.keyboard("{Escape}");
    // A second, empty group: its card and its tab section.
    fireEvent.keyDown(document.body, { key: "d", metaKey: true });
    expect(pageText()).toContain(`${label("split")} divide el área en dos editores.`);
    expect(pageText()).toContain(`Vacío · ${label("open")} abre aquí`);
    const outside = pageText() + exportItem.textContent;

    // The palette: each action with a key names it.
    fireEvent.click(within(rail).getByTitle(`Buscar archivos y comandos (${label("palette")})`));
    const palette = screen.getByRole("dialog", { name: "Paleta de comandos" });
    const shown = new Map(
      within(palette)
        .getAllByRole("option")
        .map((option) => [
          option.getAttribute("data-value"),
          option.querySelector(".plumeta-palette__shortcut")?.textContent ?? null,
        ]),
    );
    const inPalette = pageText();
    fireEvent.keyDown(document.body, { key: "k", metaKey: true });

    // The preferences: the zoom note and the table of shortcuts.
    fireEvent.keyDown(document.body, { key: ",", metaKey: true });
    const prefs = screen.getByRole("dialog", { name: "Preferencias" });
    expect(prefs.textContent).toContain(`${label("zoom-in")} / ${label("zoom-out")} / ${label("zoom-reset")} cambian el nivel.`);
    fireEvent.click(within(prefs).getByRole("button", { name: "Atajos" }));
    const table = within(prefs)
      .getAllByRole("row")
      .map((row) => Array.from((row as HTMLTableRowElement).cells, (cell) => cell.textContent ?? ""));
    const inPreferences = pageText();

    for (const command of COMMANDS) {
      if (command.shortcut === undefined) {
        if (command.palette) expect(shown.get(`action:${command.id}`), command.id).toBeNull();
        continue;
      }
      const text = label(command.id);
      if (command.palette) expect(shown.get(`action:${command.id}`), command.id).toBe(text);
      const row = table.find(([title]) => title === command.shortcutRow);
      expect(row?.[1]?.split(" / "), command.id).toContain(text);
    }
    for (const page of [empty, outside, inPalette, inPreferences]) expect(page).not.toContain("Ctrl+");
  });
});
