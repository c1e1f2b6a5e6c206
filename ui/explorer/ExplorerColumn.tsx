// The explorer column: the brand, the "new document" button, the workspace
// root with the button to choose it, the tree of the root and the recent files.

import { FolderOpen, Plus } from "lucide-react";
import { shortcutOf } from "../commands/commands";
import { rootLabel } from "../documents/paths";
import type { RecentFile, TreeNode } from "../host";
import type { EntryOps } from "../workspace/entries";
import { useResolvedTheme } from "../settings/theme";
import { ExplorerTree } from "./ExplorerTree";
import { RecentsList } from "./RecentsList";
import "./explorer.css";

// Served from the page's public files.
const LOGO_WHITE = "/plumeta-logo-white.svg";
const LOGO_DARK = "/plumeta-logo-dark.svg";

export interface ExplorerColumnProps {
  root: string | null;
  tree: readonly TreeNode[];
  recents: readonly RecentFile[];
  /** The focused document's path, none for an untitled one or without a document. */
  activePath: string | null;
  handleChooseRoot: () => void;
  handleNewDoc: () => void;
  openPath: (path: string) => void;
  /** Opens a file chosen in the tree; "keyboard" when chosen with Enter. Defaults to `openPath`. */
  openFromTree?: (path: string, how?: "keyboard") => void;
  /** The tree's file operations (context menu, names typed in place, drag and drop). */
  entryOps?: EntryOps;
}

export function ExplorerColumn({
  root,
  tree,
  recents,
  activePath,
  handleChooseRoot,
  handleNewDoc,
  openPath,
  openFromTree = openPath,
  entryOps,
}: ExplorerColumnProps) {
  const theme = useResolvedTheme();
  return (
    <aside className="explorer" aria-label="Explorador de archivos">
      <div className="explorer__brand">
        <img className="explorer__logo" src={theme === "dark" ? LOGO_WHITE : LOGO_DARK} alt="plumeta MD" height={26} />
        <div className="explorer__tagline">MARKDOWN STUDIO</div>
      </div>
      <div className="explorer__heading">
        <span className="explorer__heading-text">EXPLORADOR</span>
        <button
          type="button"
          className="explorer__new"
          title={`Nuevo documento (${shortcutOf("new")})`}
          aria-label={`Nuevo documento (${shortcutOf("new")})`}
          onClick={handleNewDoc}
        >
          <Plus size={15} aria-hidden />
        </button>
      </div>
      <button type="button" className="explorer__root" title="Elegir carpeta raíz" onClick={handleChooseRoot}>
        <FolderOpen className="explorer__root-icon" size={17} aria-hidden />
        <span className="explorer__root-text">
          <span className="explorer__root-name">{rootLabel(root)}</span>
          <span className="explorer__root-path">{root ?? "Pulsa para elegir tu carpeta de trabajo"}</span>
        </span>
        <span className="explorer__root-sign" aria-hidden>
          ⌄
        </span>
      </button>
      <div className="explorer__scroll">
        {root ? (
          <ExplorerTree tree={tree} activePath={activePath} onOpenFile={openFromTree} root={root} ops={entryOps} />
        ) : (
          <p className="explorer__message">Elige una carpeta raíz para explorar tus Markdown.</p>
        )}
        <RecentsList recents={recents} onOpenFile={openPath} />
      </div>
    </aside>
  );
}
