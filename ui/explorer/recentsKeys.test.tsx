import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { RecentsList } from "./RecentsList";

const recents = ["/w/a.md", "/w/b.md", "/w/c.md"].map((path, i) => ({ path, name: path.slice(3), openedAt: 10 - i }));

describe("the recent files from the keyboard", () => {
  it("are one Tab stop, moved by the arrow keys", async () => {
    const user = userEvent.setup();
    const { container } = render(<RecentsList recents={recents} onOpenFile={() => {}} />);
    const stops = () => [...container.querySelectorAll<HTMLElement>("button")].filter((b) => b.tabIndex === 0).map((b) => b.title);
    expect(stops()).toEqual(["/w/a.md"]);
    await user.tab();
    await user.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}");
    expect((document.activeElement as HTMLElement).title).toBe("/w/c.md");
    await user.keyboard("{ArrowUp}");
    expect((document.activeElement as HTMLElement).title).toBe("/w/b.md");
    expect(stops()).toEqual(["/w/b.md"]);
    await user.keyboard("{Home}");
    expect((document.activeElement as HTMLElement).title).toBe("/w/a.md");
  });
});
