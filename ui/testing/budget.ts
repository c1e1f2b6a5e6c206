// Budgets for heavy tests. A property test does a bounded amount of work (its
// number of runs) and stops generating cases once its time budget is spent,
// so that a busy machine runs fewer cases instead of hitting the time-out;
// the test's own time-out leaves room for the case under way and the set-up.

import type { Parameters } from "fast-check";

/** fast-check parameters: at most `runs` cases, new ones only during the first `ms`. */
export function propertyBudget(runs: number, ms: number): Parameters<unknown> {
  return { numRuns: runs, interruptAfterTimeLimit: ms, markInterruptAsFailure: false };
}

/** The time-out of a test whose property has the budget `ms`. */
export function timeoutFor(ms: number): number {
  return 3 * ms + 15_000;
}
