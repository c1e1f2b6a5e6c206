// A stand-in for the page's IntersectionObserver that the test moves: it
// keeps what is observed, and `near` reports elements as come near.
import { act } from "@testing-library/react";

type Report = (entries: { target: Element; isIntersecting: boolean }[]) => void;

/** Observed elements, across every stand-in made. */
export const observed = new Set<Element>();
let report: Report | null = null;

export class StandInObserver {
  constructor(callback: Report) {
    report = callback;
  }
  observe(element: Element) {
    observed.add(element);
  }
  unobserve(element: Element) {
    observed.delete(element);
  }
  disconnect() {
    observed.clear();
  }
}

/** Reports those of `elements` still observed as come near, to the last observer made. */
export const near = (elements: Element[]) =>
  act(() => report!(elements.filter((e) => observed.has(e)).map((target) => ({ target, isIntersecting: true }))));
