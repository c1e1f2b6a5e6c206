// What the extensions need of the shown preview, after each change of its
// blocks: KaTeX's stylesheet and fonts once a formula shows, never before.
import { hasMath } from "./math";
import { showMathStyles } from "./mathStyles";

/** A rendered block as the preview holds it. */
interface Block {
  readonly html: string;
}


export class ShownExtras {
  private readonly math = new WeakMap<Block, boolean>();
  private styled = false;

  /** Call after `blocks` are shown in `article`. */
  update(article: Element, blocks: readonly Block[]): void {
    if (this.styled) return;
    for (const block of blocks) {
      let math = this.math.get(block);
      if (math === undefined) {
        math = hasMath(block.html);
        this.math.set(block, math);
      }
      if (math) {
        this.styled = true;
        void showMathStyles(article.ownerDocument);
        return;
      }
    }
  }
}
