import fc from "fast-check";
import MarkdownIt from "markdown-it";
import taskLists from "markdown-it-task-lists";
import { describe, expect, it } from "vitest";
import { TASK_LIST_RULE, useOnePassTaskLists } from "./taskListRule";

// The one-pass rule must give exactly the plug-in's output.
function parsers(): { plugin: MarkdownIt; onePass: MarkdownIt } {
  const make = () =>
    new MarkdownIt("default", { html: false, linkify: true }).use(taskLists, {
      enabled: false,
      label: false,
      labelAfter: false,
    });
  const onePass = make();
  useOnePassTaskLists(onePass);
  return { plugin: make(), onePass };
}

describe("task lists in one pass", () => {
  const { plugin, onePass } = parsers();

  it.each([
    ["flat list", "- [ ] uno\n- [x] dos\n- [X] tres\n- cuatro\n"],
    ["ordered list", "1. [ ] uno\n2. [x] dos\n"],
    ["nested lists", "- [ ] a\n  - [x] b\n    - [ ] c\n  - d\n- [ ] e\n"],
    ["a task only in the inner list", "- a\n  - [ ] b\n- c\n"],
    ["loose list", "- [ ] a\n\n- [x] b\n\n  otro párrafo [ ] no\n"],
    ["inside a block quote", "> - [ ] citado\n> - [x] hecho\n"],
    ["in a second list after a paragraph", "- [ ] a\n\ntexto\n\n- [x] b\n"],
    ["no space after the brackets", "- [ ]a\n- [x]b\n- []  c\n- [y] d\n"],
    ["a reference named x", "[x]: https://example.org\n\n- [x] enlazado\n"],
    ["inline markup after the box", "- [ ] **negrita** y `código` <https://example.org>\n"],
    ["a heading in an item", "- # [ ] título\n"],
    ["an empty item", "- [ ] \n- \n"],
  ])("%s", (_name, text) => {
    expect(onePass.render(text)).toBe(plugin.render(text));
  });

  it("keeps the plug-in's rule name and place", () => {
    const names = (md: MarkdownIt) =>
      (md.core.ruler as unknown as { __rules__: { name: string }[] }).__rules__.map((r) => r.name);
    expect(names(onePass)).toEqual(names(plugin));
    expect(names(onePass)).toContain(TASK_LIST_RULE);
  });

  it("matches the plug-in on random nested lists", () => {
    const line = fc.record({
      depth: fc.integer({ min: 0, max: 3 }),
      marker: fc.constantFrom("- ", "* ", "1. ", "> - "),
      box: fc.constantFrom("[ ] ", "[x] ", "[X] ", "[]", "", "[ ]"),
      text: fc.constantFrom("uno", "**dos**", "", "`c`", "[x]"),
      blankAfter: fc.boolean(),
    });
    fc.assert(
      fc.property(fc.array(line, { maxLength: 12 }), (lines) => {
        const text = lines
          .map((l) => `${"  ".repeat(l.depth)}${l.marker}${l.box}${l.text}\n${l.blankAfter ? "\n" : ""}`)
          .join("");
        expect(onePass.render(text)).toBe(plugin.render(text));
      }),
      { numRuns: 300 },
    );
  });
});
