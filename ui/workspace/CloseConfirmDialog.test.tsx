import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { CloseConfirmDialog } from "./CloseConfirmDialog";
import { WindowCloseDialog } from "./WindowCloseDialog";
import { ReplaceConfirmDialog } from "./ReplaceConfirmDialog";

function renderClose() {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  const onSave = vi.fn();
  const view = render(
    <CloseConfirmDialog
      pendingClose={{ id: "doc-1", name: "notas.md" }}
      onConfirm={onConfirm}
      onCancel={onCancel}
      onSave={onSave}
    />,
  );
  return { onConfirm, onCancel, onSave, view };
}

describe("CloseConfirmDialog", () => {
  it("is closed while nothing is pending", () => {
    render(<CloseConfirmDialog pendingClose={null} onConfirm={() => {}} onCancel={() => {}} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("names the document, focuses «Cancelar» and has no corner close button", () => {
    renderClose();
    const dialog = screen.getByRole("dialog");
    expect(screen.getByText("¿Cerrar «notas.md» sin guardar?")).toBeTruthy();
    expect(screen.getByText("El documento tiene cambios sin guardar. Si lo cierras ahora, esos cambios se pierden.")).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancelar" }));
    expect([...dialog.querySelectorAll("button")].map((b) => b.textContent)).toEqual([
      "Cancelar",
      "Cerrar sin guardar",
      "Guardar",
    ]);
  });

  it.each([
    { how: "«Cancelar»", act: async () => userEvent.click(screen.getByRole("button", { name: "Cancelar" })), confirm: 0, cancel: 1 },
    { how: "Escape", act: async () => userEvent.keyboard("{Escape}"), confirm: 0, cancel: 1 },
    { how: "Enter on the focused «Cancelar»", act: async () => userEvent.keyboard("{Enter}"), confirm: 0, cancel: 1 },
    {
      how: "«Guardar»",
      act: async () => userEvent.click(screen.getByRole("button", { name: "Guardar" })),
      confirm: 0,
      cancel: 0,
      save: 1,
    },
    {
      how: "a click outside",
      act: async () => {
        // The outside-click listener is installed one task after opening.
        await new Promise((resolve) => setTimeout(resolve, 0));
        await userEvent.setup({ pointerEventsCheck: 0 }).click(document.querySelector(".confirm-dialog__overlay")!);
        await new Promise((resolve) => setTimeout(resolve, 0));
      },
      confirm: 0,
      cancel: 1,
    },
    {
      how: "«Cerrar sin guardar»",
      act: async () => userEvent.click(screen.getByRole("button", { name: "Cerrar sin guardar" })),
      confirm: 1,
      cancel: 0,
    },
  ])("$how answers", async ({ act, confirm, cancel, save = 0 }) => {
    const { onConfirm, onCancel, onSave } = renderClose();
    await act();
    expect(onConfirm).toHaveBeenCalledTimes(confirm);
    expect(onCancel).toHaveBeenCalledTimes(cancel);
    expect(onSave).toHaveBeenCalledTimes(save);
  });
});

describe("WindowCloseDialog", () => {
  it("names how many documents are unsaved and offers the same three answers", async () => {
    const onConfirm = vi.fn();
    const onSave = vi.fn();
    render(<WindowCloseDialog pending={{ unsaved: 2 }} onConfirm={onConfirm} onCancel={() => {}} onSave={onSave} />);
    expect(screen.getByText("¿Cerrar Plumeta sin guardar?")).toBeTruthy();
    expect(screen.getByText(/Hay 2 documentos con cambios sin guardar/)).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancelar" }));
    await userEvent.click(screen.getByRole("button", { name: "Cerrar sin guardar" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole("button", { name: "Guardar" }));
    expect(onSave).toHaveBeenCalledTimes(1);
  });
});

describe("ReplaceConfirmDialog", () => {
  it("names the document, says where its changes go, focuses «Cancelar» and answers", async () => {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<ReplaceConfirmDialog pendingReplace={{ id: "doc-1", name: "informe.md" }} onConfirm={onConfirm} onCancel={onCancel} />);
    expect(screen.getByText("¿Reemplazar «informe.md»?")).toBeTruthy();
    expect(screen.getByText(/siguen abiertos en un documento «Sin título\.md»/)).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancelar" }));
    await userEvent.keyboard("{Enter}");
    expect(onCancel).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole("button", { name: "Reemplazar" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });
});
