import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { App } from "./App";

describe("App", () => {
  it("mounts an empty frame into the root", () => {
    const { container } = render(<App />);
    expect(container.querySelector(".plumeta-app")).not.toBeNull();
  });
});
