import { StrictMode } from "react";
import { beforeAll, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { App } from "./App";
import { snapshot, updateContents } from "../documents";
import { getEditorGroups } from "../groups";
import { installLayoutShims } from "../editor/testing";
import { installResizeObserverShim } from "../editing/testing";
import { setTransport } from "../host";

beforeAll(() => {
  installLayoutShims();
  installResizeObserverShim();
  // A host with no stored workspace and no recent files.
  const replies: Record<string, unknown> = { get_workspace: null, get_recents: [], "event:listen": 1, "launch:take_paths": [] };
  setTransport(async ({ cmd }) => JSON.stringify(replies[cmd] ?? null));
});

// One page per file: the document store and the groups are the page's own.
describe("App", () => {
  it("starts with one empty group and 'Listo', then opens exactly one document per '+' even when effects run twice", { timeout: 30000 }, async () => {
    const { container } = render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    expect(snapshot().docs).toHaveLength(0);
    expect(screen.getByText("Ningún documento abierto")).toBeTruthy();
    expect(screen.getByText("Ningún documento")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe("Listo");
    expect(container.querySelectorAll("section.editor-group")).toHaveLength(1);
    expect((screen.getByRole("button", { name: /Guardar/ }) as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Nuevo documento" }));
    await screen.findByLabelText("Editor de Markdown", { selector: "section" }, { timeout: 20000 });
    await screen.findByLabelText("Vista previa", { selector: "section" }, { timeout: 20000 });
    expect(snapshot().docs).toHaveLength(1);
    expect(snapshot().docs[0]!.path.startsWith("untitled://")).toBe(true);
    const nav = screen.getByRole("navigation", { name: "Documentos abiertos" });
    expect(within(nav).getAllByRole("button", { name: "Sin título.md" })).toHaveLength(1);
    expect((screen.getByRole("button", { name: /Guardar/ }) as HTMLButtonElement).disabled).toBe(false);

    act(() => updateContents(snapshot().docs[0]!.id, "hola"));
    expect(screen.getByText("Sin guardar")).toBeTruthy();
    expect(screen.getByText("1 palabra · 1 línea")).toBeTruthy();
  });

  it("closing a tab in group 2 removes its document from both groups; a dirty document shows its dot in both", { timeout: 30000 }, async () => {
    render(<App />);
    const groups = getEditorGroups();
    const id = snapshot().docs[0]!.id;
    act(() => {
      groups.dispatch({ type: "SPLIT" });
      groups.dispatch({ type: "OPEN_DOC", docId: id, groupId: "2" });
    });
    const nav = screen.getByRole("navigation", { name: "Documentos abiertos" });
    expect(within(nav).getAllByText("Cambios sin guardar")).toHaveLength(2);
    fireEvent.click(within(nav).getByRole("button", { name: "Cerrar Sin título.md en el grupo 2" }));
    // It has unsaved changes: closing asks first.
    expect(snapshot().docs).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Cerrar sin guardar" }));
    expect(snapshot().docs).toHaveLength(0);
    expect(groups.getState().groups).toEqual([expect.objectContaining({ docIds: [], activeDocId: null })]);
    expect(screen.getByText("Ningún documento abierto")).toBeTruthy();
  });

  it("opens the preferences from the gear and from Ctrl+, and the palette from the search button", { timeout: 30000 }, async () => {
    render(<App />);
    const rail = screen.getByRole("navigation", { name: "Barra de Plumeta" });
    fireEvent.click(within(rail).getByTitle("Preferencias (Ctrl+,)"));
    expect(screen.getByRole("dialog", { name: "Preferencias" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cerrar ajustes" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.keyDown(document.body, { key: ",", ctrlKey: true });
    expect(screen.getByRole("dialog", { name: "Preferencias" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cerrar ajustes" }));

    fireEvent.click(within(rail).getByTitle("Buscar archivos y comandos (Ctrl+K)"));
    const palette = screen.getByRole("dialog", { name: "Paleta de comandos" });
    const entries = within(palette).getAllByRole("option").map((o) => o.getAttribute("data-value"));
    expect(entries.slice(-8)).toEqual(
      ["open", "new", "workspace-search", "theme", "zoom-in", "zoom-out", "zoom-reset", "outline"].map((a) => `action:${a}`),
    );
    fireEvent.keyDown(document.body, { key: "k", ctrlKey: true });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
