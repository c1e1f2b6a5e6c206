import { StrictMode } from "react";
import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { App } from "./App";
import { snapshot } from "../documents";

describe("App", () => {
  it("opens exactly one untitled document, even when effects run twice, and shows its editor and preview", async () => {
    const { container, findByLabelText } = render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    await findByLabelText("Editor de Markdown", { selector: "section" });
    expect(snapshot().docs).toHaveLength(1);
    expect(snapshot().docs[0]!.path.startsWith("untitled://")).toBe(true);
    expect(container.querySelector(".plumeta-app__preview")).not.toBeNull();
  });
});
