import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { StatusBar, type StatusBarProps } from "./StatusBar";

const BASE: StatusBarProps = { fileName: null, line: undefined, column: undefined, status: "Listo", words: 0, lines: 1, zoom: 100 };

function fields(props: Partial<StatusBarProps>): string[] {
  const { container } = render(<StatusBar {...BASE} {...props} />);
  return [...container.querySelectorAll("footer > span")]
    .filter((span) => !span.classList.contains("status-bar__space") && span.textContent !== "")
    .map((span) => span.textContent ?? "");
}

describe("StatusBar", { timeout: 30000 }, () => {
  it.each<[string, Partial<StatusBarProps>, string[]]>([
    ["no document", {}, ["Sin documento", "Listo", "0 palabras · 1 línea", "● Markdown", "LOCAL"]],
    [
      "a document with its position and zoom 125",
      { fileName: "a.md", line: 3, column: 7, words: 12, lines: 4, zoom: 125 },
      ["a.md", "Ln 3, Col 7", "Listo", "12 palabras · 4 líneas", "125%", "● Markdown", "LOCAL"],
    ],
    ["a line without a column shows no position", { fileName: "a.md", line: 3 }, ["a.md", "Listo", "0 palabras · 1 línea", "● Markdown", "LOCAL"]],
    ["a column without a line shows no position", { fileName: "a.md", column: 2 }, ["a.md", "Listo", "0 palabras · 1 línea", "● Markdown", "LOCAL"]],
    ["an empty status text", { status: "" }, ["Sin documento", "0 palabras · 1 línea", "● Markdown", "LOCAL"]],
    ["one word on one line, in the singular", { words: 1, lines: 1 }, ["Sin documento", "Listo", "1 palabra · 1 línea", "● Markdown", "LOCAL"]],
    ["two of each, in the plural", { words: 2, lines: 2 }, ["Sin documento", "Listo", "2 palabras · 2 líneas", "● Markdown", "LOCAL"]],
  ])("%s", (_case, props, expected) => {
    expect(fields(props)).toEqual(expected);
  });

  it("labels the footer, keeps the status region on the page and gives the tooltips", () => {
    const { getByRole, getByText } = render(<StatusBar {...BASE} fileName="nombre-largo.md" status="" zoom={75} />);
    expect(getByRole("contentinfo", { name: "Estado del documento" })).toBeTruthy();
    expect(getByRole("status").textContent).toBe("");
    expect(getByText("nombre-largo.md").getAttribute("title")).toBe("nombre-largo.md");
    expect(getByText("75%").getAttribute("title")).toBe("Zoom de texto (Ctrl++ / Ctrl+\u2212 / Ctrl+0)");
  });
});
