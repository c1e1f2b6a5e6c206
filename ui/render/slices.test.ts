import { describe, expect, it } from "vitest";
import { SliceJob, viewportOrder, type SliceClock } from "./slices";

describe("viewportOrder", () => {
  it.each([
    ["in sight at the top", 6, 0, 1, [0, 1, 2, 3, 4, 5]],
    ["in sight in the middle: below and above by turns", 7, 3, 4, [3, 4, 5, 2, 6, 1, 0]],
    ["in sight at the end", 5, 3, 4, [3, 4, 2, 1, 0]],
    ["one block in sight", 3, 1, 1, [1, 2, 0]],
    ["nothing in sight yet: from the top", 3, 0, -1, [0, 1, 2]],
    ["a range past the end is clamped", 3, 5, 9, [2, 1, 0]],
    ["no blocks", 0, 0, 3, []],
  ])("%s", (_name, count, first, last, order) => {
    expect(viewportOrder(count, first, last)).toEqual(order);
  });
});

/** A clock that moves only when tasks say so, and slices that run when the test says. */
function fakeClock() {
  let now = 0;
  const queue: (() => void)[] = [];
  const clock: SliceClock = { now: () => now, later: (next) => void queue.push(next) };
  return {
    clock,
    spend: (ms: number) => void (now += ms),
    /** Runs the next slice; false when none is waiting. */
    slice: () => {
      const next = queue.shift();
      next?.();
      return next !== undefined;
    },
  };
}

describe("SliceJob", () => {
  it.each([
    // Task costs in ms, and the tasks each slice runs within a 12 ms budget.
    ["cheap tasks share a slice", [5, 5, 5, 5, 5], [[0, 1, 2], [3, 4]]],
    ["a task longer than the budget runs alone", [30, 1, 1], [[0], [1, 2]]],
    ["a slice always moves on by one task", [20, 20, 20], [[0], [1], [2]]],
  ])("%s", async (_name, costs, slices) => {
    const time = fakeClock();
    const ran: number[] = [];
    const job = new SliceJob(
      costs.map((cost, i) => () => {
        ran.push(i);
        time.spend(cost);
      }),
      time.clock,
      12,
    );
    // Nothing runs before the first slice: the page paints first.
    expect(ran).toEqual([]);
    const seen: number[][] = [];
    while (time.slice()) seen.push(ran.splice(0));
    expect(seen).toEqual(slices);
    expect(job.pending).toBe(false);
    await expect(job.done).resolves.toBe(true);
  });

  it("stops when cancelled: a newer text's job replaces it", async () => {
    const time = fakeClock();
    const ran: string[] = [];
    const task = (name: string) => () => {
      ran.push(name);
      time.spend(10);
    };
    const old = new SliceJob([task("a1"), task("a2"), task("a3"), task("a4")], time.clock, 12);
    time.slice();
    old.cancel();
    const next = new SliceJob([task("b1"), task("b2")], time.clock, 12);
    while (time.slice());
    expect(ran).toEqual(["a1", "a2", "b1", "b2"]);
    await expect(old.done).resolves.toBe(false);
    await expect(next.done).resolves.toBe(true);
  });

  it("runs what is left at once when finished on demand, before print, export or search", async () => {
    const time = fakeClock();
    const ran: number[] = [];
    const job = new SliceJob([0, 1, 2, 3].map((i) => () => void ran.push(i)), time.clock, 12);
    job.finish();
    expect(ran).toEqual([0, 1, 2, 3]);
    await expect(job.done).resolves.toBe(true);
    // The slice already asked for finds nothing left to do.
    time.slice();
    expect(ran).toEqual([0, 1, 2, 3]);
  });

  it("goes on past a failing task", () => {
    const time = fakeClock();
    const ran: number[] = [];
    new SliceJob(
      [
        () => void ran.push(0),
        () => {
          throw new Error("x");
        },
        () => void ran.push(2),
      ],
      time.clock,
      12,
    );
    time.slice();
    expect(ran).toEqual([0, 2]);
  });
});
