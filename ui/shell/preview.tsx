// The preview of a document, loaded with the first document shown: the
// renderer, the highlighter and the diagram library stay out of the first
// paint.

import { lazy, Suspense } from "react";
import type { FrontMatterDisplay } from "../settings/settings";
import type { ResolvedTheme } from "../settings/theme";
import type { LinkActions } from "../render/links/followLinks";

const MarkdownPreview = lazy(() => import("../render/MarkdownPreview").then((m) => ({ default: m.MarkdownPreview })));

export interface LazyPreviewProps {
  markdown: string;
  theme: ResolvedTheme;
  fontSize: number;
  className: string | undefined;
  frontMatter: FrontMatterDisplay;
  /** The document shown; its previews and outline share one renderer. */
  docId: string;
  docPath: string;
  workspaceRoot: string | null;
  remoteImages: boolean;
  links: LinkActions;
}

export function LazyPreview(props: LazyPreviewProps) {
  return (
    <Suspense fallback={null}>
      <MarkdownPreview {...props} />
    </Suspense>
  );
}
