// A document with 500 formulas in the preview: the first update (the
// formulas in sight typeset, none known yet) and an edit's update, against
// the same document with every formula written as plain text, in the same
// engine and the same run. The preview sits in a scrolling pane of the
// window's height, as in the program.
import { createElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { MarkdownPreview } from "../../../ui/render/index";

const FORMULAS = [
  "x^2 + y^2 = r^2",
  "\\frac{a}{b} + \\sqrt{c}",
  "\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}",
  "\\int_0^1 f(x)\\,dx",
  "e^{i\\pi} + 1 = 0",
];

/** 500 formulas, four inline and one on its own line in each of 100 sections. */
export function formulaDocument(numbered: number, plain: boolean): string {
  const wrap = (source: string, display: boolean) =>
    plain ? `(${source})` : display ? `$$\n${source}\n$$` : `$${source}$`;
  const parts: string[] = [];
  for (let i = 0; i < 100; i++) {
    const f = (k: number) => FORMULAS[(i + k) % FORMULAS.length]! + ` + ${numbered + i}`;
    parts.push(
      `## Sección ${i}`,
      "",
      `Sea ${wrap(f(0), false)} y ${wrap(f(1), false)}; entonces ${wrap(f(2), false)} cumple ${wrap(f(3), false)}.`,
      "",
      wrap(f(4), true),
      "",
    );
  }
  return parts.join("\n");
}

export interface FormulaTimes {
  /** Milliseconds: first update with math, the same without; an edit's update with, without. */
  first: number;
  /** Formulas typeset by the first update (those in sight), of 500. */
  typesetFirst: number;
  firstPlain: number;
  edit: number;
  editPlain: number;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

export async function formulaTimes(stage: HTMLElement, runs: number): Promise<FormulaTimes> {
  const times = { first: [] as number[], firstPlain: [] as number[], edit: [] as number[], editPlain: [] as number[] };
  let typesetFirst = 0;
  for (let run = 0; run < runs; run++) {
    for (const plain of [false, true]) {
      const pane = document.createElement("div");
      pane.style.cssText = "height: 100vh; overflow: auto";
      stage.replaceChildren(pane);
      const root = createRoot(pane);
      // Numbers new to every run, so that no formula is known beforehand.
      const text = formulaDocument(run * 1000, plain);
      const update = (markdown: string) => {
        const t0 = performance.now();
        flushSync(() => root.render(createElement(MarkdownPreview, { markdown, theme: "dark" })));
        void stage.offsetHeight;
        return performance.now() - t0;
      };
      (plain ? times.firstPlain : times.first).push(update(text));
      if (!plain) typesetFirst = pane.querySelectorAll(".katex").length;
      await new Promise((resolve) => setTimeout(resolve, 0));
      (plain ? times.editPlain : times.edit).push(update(text.replace("## Sección 50", "## Sección 50 editada")));
      root.unmount();
    }
  }
  return { first: median(times.first), typesetFirst, firstPlain: median(times.firstPlain), edit: median(times.edit), editPlain: median(times.editPlain) };
}
