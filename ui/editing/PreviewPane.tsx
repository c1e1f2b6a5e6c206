// The preview pane of a document view: its header row over a scrolling
// container, scaled by the text zoom.

import type { ReactNode, Ref } from "react";

export interface PreviewPaneProps {
  zoom: number;
  children?: ReactNode;
  /** The scrolling container. */
  scrollRef?: Ref<HTMLDivElement>;
}

export function PreviewPane({ zoom, children, scrollRef }: PreviewPaneProps) {
  return (
    <section className="preview-pane" aria-label="Vista previa" data-pane="preview">
      <header className="preview-pane__header">
        <span>
          <span className="preview-pane__mark" aria-hidden="true">
            ◉
          </span>
          VISTA PREVIA
        </span>
        <span>
          <span className="preview-pane__ok" aria-hidden="true">
            ●
          </span>
          GFM + Mermaid
        </span>
      </header>
      <div ref={scrollRef} className="preview-pane__scroll" data-zoom={zoom === 100 ? undefined : zoom}>
        {children}
      </div>
    </section>
  );
}
