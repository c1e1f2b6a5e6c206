// The preview pane of a document view: its header row over a scrolling
// container, scaled by the text zoom.

import type { ReactNode } from "react";

export interface PreviewPaneProps {
  zoom: number;
  children?: ReactNode;
}

export function PreviewPane({ zoom, children }: PreviewPaneProps) {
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
      <div className="preview-pane__scroll" data-zoom={zoom === 100 ? undefined : zoom}>
        {children}
      </div>
    </section>
  );
}
