import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setTransport, type HostMessage } from "../host";
import { afterNextPaint, hostForWorkspace } from "./pageWorkspace";

// Frames that come only when the test says so.
let frames: Array<() => void> = [];
const paintFrame = () => {
  const due = frames;
  frames = [];
  for (const callback of due) callback();
};

let sent: string[] = [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => {
    frames.push(callback);
    return frames.length;
  });
  sent = [];
  setTransport(async (message: HostMessage) => {
    sent.push(message.cmd);
    return message.cmd === "push_recent" ? JSON.stringify([{ path: "/n/a.md", name: "a.md", openedAt: 1 }]) : "null";
  });
});

afterEach(() => {
  setTransport(null);
  vi.unstubAllGlobals();
  vi.useRealTimers();
  frames = [];
});

describe("afterNextPaint", () => {
  it("resolves once the next frame has been drawn, not during its callbacks", async () => {
    let done = false;
    void afterNextPaint().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(50);
    expect(done).toBe(false);
    paintFrame();
    await Promise.resolve();
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
  });

  it("goes ahead after a short while when no frame comes (a hidden window)", async () => {
    let done = false;
    void afterNextPaint().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(99);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });
});

describe("the page's host for the workflows", () => {
  it("records a recent file only after the next frame, and still answers with the list", async () => {
    const answer = hostForWorkspace.pushRecent("/n/a.md");
    await vi.advanceTimersByTimeAsync(10);
    expect(sent).toEqual([]);
    paintFrame();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(["push_recent"]);
    await expect(answer).resolves.toEqual([{ path: "/n/a.md", name: "a.md", openedAt: 1 }]);
  });

  it("reads a file at once", async () => {
    void hostForWorkspace.readFile("/n/a.md").catch(() => null);
    await Promise.resolve();
    expect(sent).toEqual(["read_file"]);
  });
});
