// The task-list plug-in's core rule, in one pass.
//
// The plug-in finds the list of each task item by walking back over every
// earlier token, so a long flat task list costs time quadratic in its length
// (a 1 MB list spent seconds there before the preview could show). This rule
// takes the plug-in's place under the same name and does the same work while
// remembering, per nesting level, the latest token seen: the item's list is
// the latest token one level up. Only the options the program uses are
// covered: read-only checkboxes, no labels.
import type MarkdownIt from "markdown-it";

type StateCore = Parameters<MarkdownIt["core"]["process"]>[0];
type Token = StateCore["tokens"][number];

export const TASK_LIST_RULE = "github-task-lists";

const UNCHECKED_BOX = '<input class="task-list-item-checkbox" disabled="" type="checkbox">';
const CHECKED_BOX = '<input class="task-list-item-checkbox" checked="" disabled="" type="checkbox">';

function setClass(token: Token, value: string): void {
  const index = token.attrIndex("class");
  if (index < 0) token.attrPush(["class", value]);
  else token.attrs![index] = ["class", value];
}

function taskMark(content: string): "unchecked" | "checked" | null {
  if (content.startsWith("[ ] ")) return "unchecked";
  if (content.startsWith("[x] ") || content.startsWith("[X] ")) return "checked";
  return null;
}

function taskListsInOnePass(state: StateCore): void {
  const tokens = state.tokens;
  const latestAtLevel: number[] = [];
  for (let i = 0; i < tokens.length; i += 1) {
    const inline = tokens[i]!;
    if (
      i >= 2 &&
      inline.type === "inline" &&
      tokens[i - 1]!.type === "paragraph_open" &&
      tokens[i - 2]!.type === "list_item_open"
    ) {
      const mark = taskMark(inline.content);
      if (mark) {
        const box = new state.Token("html_inline", "", 0);
        box.content = mark === "checked" ? CHECKED_BOX : UNCHECKED_BOX;
        const children = inline.children ?? [];
        children.unshift(box);
        children[1]!.content = children[1]!.content.slice(3);
        inline.children = children;
        inline.content = inline.content.slice(3);
        const item = tokens[i - 2]!;
        setClass(item, "task-list-item");
        // Neither the item's paragraph nor the item itself sits one level up,
        // so the latest token seen there is the item's list.
        const list = latestAtLevel[item.level - 1];
        if (list !== undefined) setClass(tokens[list]!, "contains-task-list");
      }
    }
    latestAtLevel[inline.level] = i;
  }
}

/** Puts the one-pass rule in place of the plug-in's own. */
export function useOnePassTaskLists(md: MarkdownIt): void {
  md.core.ruler.at(TASK_LIST_RULE, taskListsInOnePass);
}
