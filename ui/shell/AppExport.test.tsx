import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { App } from "./App";
import { setTransport, type HostMessage } from "../host";
import { installLayoutShims } from "../editor/testing";
import { installResizeObserverShim } from "../editing/testing";

beforeAll(() => {
  installLayoutShims();
  installResizeObserverShim();
});
// Unmount first: the page's listeners say goodbye to the host they started with.
afterEach(() => {
  cleanup();
  setTransport(null);
});

// One page per file: the document store and the groups are the page's own.
describe("App's export menu", () => {
  it("works on the focused document and reports in the status bar", { timeout: 120000 }, async () => {
    const sent: HostMessage[] = [];
    const answers: Record<string, unknown> = { "path:temp_dir": "/tmp", "path:join": "/tmp/sin-titulo.html" };
    setTransport(async (message) => {
      sent.push(message);
      return JSON.stringify(answers[message.cmd] ?? null);
    });
    render(<App />);
    const user = userEvent.setup();
    const trigger = () => screen.getByRole("button", { name: /^Exportar/ });

    fireEvent.click(screen.getByRole("button", { name: "Nuevo documento" }));
    await screen.findByLabelText("Editor de Markdown", { selector: "section" }, { timeout: 40000 });
    // From the keyboard: the menu must be reachable without a pointer.
    await user.click(trigger());
    await user.click(await screen.findByRole("menuitem", { name: /Imprimir/ }));
    await waitFor(
      () =>
      expect(screen.getByRole("status").textContent).toBe(
          "Impresión: el documento se abrió con el programa predeterminado (/tmp/sin-titulo.html). Elige Imprimir o Guardar como PDF ahí.",
        ),
      { timeout: 20000 },
    );
    expect(sent.map((m) => m.cmd)).toContain("opener:open_path");
    const written = sent.find((m) => m.cmd === "write_file")!;
    expect(written.args.contents).toContain("<title>Sin título.md</title>");
  });
});
