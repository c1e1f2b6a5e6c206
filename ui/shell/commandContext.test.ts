import { describe, expect, it } from "vitest";
import { tabAfter } from "./commandContext";

describe("tabAfter", () => {
  it.each([
    ["the next", ["a", "b", "c"], "a", 1, "b"],
    ["round the end", ["a", "b", "c"], "c", 1, "a"],
    ["the previous", ["a", "b", "c"], "b", -1, "a"],
    ["round the start", ["a", "b", "c"], "a", -1, "c"],
    ["none shown, forwards: the first", ["a", "b"], null, 1, "a"],
    ["none shown, backwards: the last", ["a", "b"], null, -1, "b"],
    ["a single tab: nothing", ["a"], "a", 1, null],
    ["no tabs: nothing", [], null, -1, null],
  ] as const)("%s", (_name, ids, active, step, expected) => {
    expect(tabAfter(ids, active, step)).toBe(expected);
  });
});
