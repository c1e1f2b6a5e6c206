// Work done in short slices between frames, so that the page answers the
// user while a big document is rendered. A slice runs tasks until its time
// budget is spent, then gives the main thread back; a newer job cancels the
// older one, and `finish` runs whatever is left at once (for search, print
// and export, which need the whole document).

/** How long one slice may hold the main thread, in ms (a frame is about 16). */
export const SLICE_BUDGET_MS = 12;

/**
 * The order in which to work on `count` blocks when blocks `first` to `last`
 * are in sight: those in sight in reading order, then outwards from them, one
 * below and one above by turns.
 */
export function viewportOrder(count: number, first: number, last: number): number[] {
  if (count <= 0) return [];
  const from = Math.min(Math.max(first, 0), count - 1);
  const to = Math.min(Math.max(last, from), count - 1);
  const order: number[] = [];
  for (let i = from; i <= to; i++) order.push(i);
  let below = to + 1;
  let above = from - 1;
  while (below < count || above >= 0) {
    if (below < count) order.push(below++);
    if (above >= 0) order.push(above--);
  }
  return order;
}

export interface SliceClock {
  now(): number;
  /** Calls `next` later, after the page has had a chance to paint and answer input. */
  later(next: () => void): void;
}

const pageClock: SliceClock = {
  now: () => performance.now(),
  later: (next) => {
    setTimeout(next, 0);
  },
};

/**
 * One job of tasks run in slices. A task returns false when it could not do
 * its work yet (it is then dropped). `done` resolves true once every task ran,
 * false when the job was cancelled first.
 */
export class SliceJob {
  private next = 0;
  private cancelled = false;
  private scheduled = false;
  private resolve!: (completed: boolean) => void;
  readonly done: Promise<boolean>;

  constructor(
    private readonly tasks: readonly (() => void)[],
    private readonly clock: SliceClock = pageClock,
    private readonly budget = SLICE_BUDGET_MS,
  ) {
    this.done = new Promise((resolve) => (this.resolve = resolve));
    if (tasks.length === 0) this.resolve(true);
    else this.schedule();
  }

  /** Whether tasks are still waiting. */
  get pending(): boolean {
    return !this.cancelled && this.next < this.tasks.length;
  }

  /** Stops the job; the tasks not yet run never run. */
  cancel(): void {
    if (!this.pending) return;
    this.cancelled = true;
    this.resolve(false);
  }

  /** Runs every task left now, in order. */
  finish(): void {
    if (!this.pending) return;
    this.runUntil(Infinity);
  }

  private schedule(): void {
    if (this.scheduled) return;
    this.scheduled = true;
    this.clock.later(() => {
      this.scheduled = false;
      if (!this.pending) return;
      this.runUntil(this.clock.now() + this.budget);
      if (this.pending) this.schedule();
    });
  }

  private runUntil(deadline: number): void {
    // At least one task per slice, so that a task longer than the budget
    // still moves the job on.
    do {
      const task = this.tasks[this.next++]!;
      try {
        task();
      } catch {
        // One failed task never stops the others.
      }
    } while (this.next < this.tasks.length && !this.cancelled && this.clock.now() < deadline);
    if (this.next >= this.tasks.length && !this.cancelled) this.resolve(true);
  }
}
