import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { WARM_UP_DELAY_MS, warmUpAfterLoad } from "./warmUp";

describe("warmUpAfterLoad", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("loads once, only after the start-up's own work", async () => {
    const load = vi.fn(() => Promise.resolve());
    warmUpAfterLoad(load);
    await vi.advanceTimersByTimeAsync(WARM_UP_DELAY_MS - 1);
    expect(load).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    // jsdom has no idle callback: the load follows the wait at once.
    expect(load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10 * WARM_UP_DELAY_MS);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("leaves a failed load to the open that needs it, without an unhandled rejection", async () => {
    const load = vi.fn(() => Promise.reject(new Error("sin red")));
    warmUpAfterLoad(load);
    await vi.advanceTimersByTimeAsync(WARM_UP_DELAY_MS);
    expect(load).toHaveBeenCalledTimes(1);
  });
});
