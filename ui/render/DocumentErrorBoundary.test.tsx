import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { DocumentErrorBoundary } from "./DocumentErrorBoundary";

const failing = { on: true };

function Fragile({ label }: { label: string }) {
  if (failing.on) throw new Error(`no se pudo pintar ${label}`);
  return <p>contenido {label}</p>;
}

describe("DocumentErrorBoundary", () => {
  it("shows its subtree while nothing fails", () => {
    failing.on = false;
    render(
      <DocumentErrorBoundary area="el documento">
        <Fragile label="a" />
      </DocumentErrorBoundary>,
    );
    expect(screen.getByText("contenido a")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the panel, reports the error, retries, and starts fresh for another document", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    failing.on = true;
    const onError = vi.fn();
    const view = (id: string) => (
      <DocumentErrorBoundary key={id} area="el documento" onError={onError}>
        <Fragile label={id} />
      </DocumentErrorBoundary>
    );
    const { rerender } = render(view("doc-1"));

    const panel = screen.getByRole("alert");
    expect(Array.from(panel.children, (child) => [child.tagName, child.textContent])).toEqual([
      ["P", "Algo falló al mostrar el documento."],
      ["P", "El resto de Plumeta sigue funcionando. Puedes reintentar o cerrar el documento y volver a abrirlo."],
      ["PRE", "no se pudo pintar doc-1"],
      ["BUTTON", "Reintentar"],
    ]);
    expect(onError).toHaveBeenCalledTimes(1);
    expect(onError.mock.calls[0]![0]).toBeInstanceOf(Error);
    expect(onError.mock.calls[0]![1]).toHaveProperty("componentStack");

    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(screen.getByRole("alert").querySelector("pre")!.textContent).toBe("no se pudo pintar doc-1");
    expect(onError).toHaveBeenCalledTimes(2);

    failing.on = false;
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(screen.getByText("contenido doc-1")).toBeTruthy();

    failing.on = true;
    rerender(view("doc-1b"));
    expect(screen.getByRole("alert")).toBeTruthy();
    failing.on = false;
    rerender(view("doc-2"));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("contenido doc-2")).toBeTruthy();
  });

  it("shows a thrown non-Error value as its text", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    function ThrowsText(): never {
      throw "texto suelto";
    }
    render(
      <DocumentErrorBoundary area="la vista previa">
        <ThrowsText />
      </DocumentErrorBoundary>,
    );
    expect(screen.getByText("Algo falló al mostrar la vista previa.")).toBeTruthy();
    expect(screen.getByRole("alert").querySelector("pre")!.textContent).toBe("texto suelto");
  });
});
