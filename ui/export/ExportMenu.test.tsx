import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { createRef } from "react";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { setTransport, type HostMessage } from "../host";
import { serveAssetsFromDisk } from "../render/test-wasm";
import { ExportMenu, type ExportMenuHandle } from "./ExportMenu";

beforeAll(async () => {
  serveAssetsFromDisk();
  // The flows load the document builder on the first export; loading it here
  // keeps a flow from running on into the next test on a slow machine.
  await import("./documents");
  // Radix measures its content; jsdom has no ResizeObserver.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});
afterEach(() => setTransport(null));

function recordingHost(answers: Record<string, unknown>) {
  const sent: HostMessage[] = [];
  setTransport(async (message) => {
    sent.push(message);
    return JSON.stringify(answers[message.cmd] ?? null);
  });
  return sent;
}

const ENTRIES = [
  ["Descargar Markdown", "Copia .md del documento original"],
  ["Exportar HTML", "Archivo autónomo con estilos embebidos"],
  ["Imprimir / Guardar PDF", "Abre el diálogo de impresión del sistema"],
  ["Exportar a Word (.docx)", "Documento de Word moderno"],
  ["Exportar a OpenDocument (.odt)", "Para LibreOffice y OpenOffice"],
];

function setup(markdown: string | null) {
  const statuses: string[] = [];
  const ref = createRef<ExportMenuHandle>();
  const view = render(
    <ExportMenu
      ref={ref}
      markdown={markdown}
      docTitle={markdown === null ? "" : "Informe final.md"}
      theme="dark"
      onStatus={(text) => statuses.push(text)}
    />,
  );
  return { statuses, ref, view, user: userEvent.setup() };
}

describe("ExportMenu", { timeout: 30000 }, () => {
  it("shows the trigger and, once open, five entries in two separated groups", async () => {
    const { user } = setup("# x\n");
    const trigger = screen.getByRole("button", { name: /Exportar/ });
    expect(trigger.getAttribute("title")).toBe("Descargar, exportar e imprimir");
    await user.click(trigger);
    const items = await screen.findAllByRole("menuitem");
    expect(items.map((item) => item.textContent)).toEqual(
      ENTRIES.map(([label, description]) => `${label}${description}${label === "Exportar HTML" ? "Ctrl+E" : ""}`),
    );
    expect(items.every((item) => !item.hasAttribute("data-disabled"))).toBe(true);
    expect(screen.getAllByRole("separator")).toHaveLength(2);
    expect(trigger.getAttribute("data-state")).toBe("open");
  });

  it("disables every entry without a document", async () => {
    const { user } = setup(null);
    await user.click(screen.getByRole("button", { name: /Exportar/ }));
    const items = await screen.findAllByRole("menuitem");
    expect(items).toHaveLength(5);
    expect(items.every((item) => item.hasAttribute("data-disabled"))).toBe(true);
  });

  it("choosing an entry closes the menu and starts its flow", async () => {
    const sent = recordingHost({ "dialog:save": "/out/informe-final.docx", convert_to_office: "/out/informe-final.docx" });
    const { user, statuses } = setup("# x\n");
    await user.click(screen.getByRole("button", { name: /Exportar/ }));
    await user.click(await screen.findByRole("menuitem", { name: /Word/ }));
    expect(screen.queryByRole("menu")).toBeNull();
    await waitFor(() => expect(statuses).toEqual(["Exportado: /out/informe-final.docx"]));
    expect(sent[0]).toEqual({
      cmd: "dialog:save",
      args: { defaultPath: "informe-final.docx", filters: [{ name: "Word", extensions: ["docx"] }] },
    });
  });

  it("exposes exportHtml, which runs the HTML export with the latest inputs", async () => {
    const sent = recordingHost({ "dialog:save": null });
    const { ref, statuses, view } = setup(null);
    await ref.current!.exportHtml();
    expect(statuses).toEqual(["No hay ningún documento que exportar"]);
    view.rerender(
      <ExportMenu ref={ref} markdown="# y\n" docTitle="otro.md" theme="light" onStatus={(t) => statuses.push(t)} />,
    );
    await ref.current!.exportHtml();
    expect(statuses).toEqual(["No hay ningún documento que exportar", "Exportación cancelada"]);
    expect(sent[0]?.args).toEqual({ defaultPath: "otro.html", filters: [{ name: "HTML", extensions: ["html"] }] });
  });
});
