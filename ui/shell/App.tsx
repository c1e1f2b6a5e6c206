// The root view: rail, explorer column and main column (header, tab row,
// editing area, status bar). Each piece lives in its own module; this file
// only wires them together.
import { Plus } from "lucide-react";
import { lazy, Suspense, useCallback, useMemo, useRef, useState } from "react";
import type { Document, SplitLayout } from "../documents/store";
import { documentStore, setViewState, updateContents, useDocuments } from "../documents/documentStore";
import { requestEditorFocus } from "../editor/focusRequest";
import { useSpelling } from "../editor/useSpelling";
import type { ViewStateReport } from "../editor/MarkdownEditor";
import { EditorGroupsView } from "../editing/EditorGroupsView";
import { TabStrip } from "../editing/TabStrip";
import { createViewHandleRegistry } from "../editing/viewHandles";
import { useDraftSession } from "../drafts";
import { useEditorGroups } from "../groups/useEditorGroups";
import { resetZoom, updateSettings, zoomIn, zoomOut } from "../settings/settings";
import { useSettings } from "../settings/useSettings";
import { useTheme } from "../settings/theme";
import { runAction } from "../commands/actions";
import { shortcutOf, type CommandContext, type CommandId } from "../commands/commands";
import { useCommandRouting } from "../commands/useCommandRouting";
import { displayName } from "../documents/paths";
import { exportHtml, handlePrintFromSettings, type ExportSource } from "../export/flows";
import { CommandPalette, usePaletteDocs, usePaletteFiles } from "../palette";
import { PreferencesDialog } from "../preferences";
import { ExportMenu, useExport } from "../export";
import { buildCommandContext, tabAfter } from "./commandContext";
import { Header } from "./Header";
import { LazyPreview } from "./preview";
import { usePreviewLinks } from "./previewLinks";
import { useEditorDrops } from "./imageDrops";
import { baseFolder } from "../render/links/addresses";
import { Rail } from "./Rail";
import { CountingStatusBar } from "./StatusBar";
import { useEditorConfig, useFocusedDocInfo, useLatest, useTabSections } from "./useShellView";
import {
  CloseConfirmDialog,
  EncodingDialog,
  getEntryOps,
  ReplaceConfirmDialog,
  TrashConfirmDialog,
  useTreeFollowsDisk,
  saveFolderFor,
  useWindowClose,
  useWorkspace,
  WindowCloseDialog,
} from "../workspace";
import { ExplorerColumn, explorerActivePath } from "../explorer";
import { useLaunchedFiles } from "../launch/useLaunchedFiles";
import type { HeadingPlace } from "../editing/viewHandles";
import { WorkspaceSearchPanel } from "../search/WorkspaceSearchPanel";
import "./App.css";

// The outline reads the document with the renderer: loaded when first shown.
const OutlinePanel = lazy(() => import("../outline/OutlinePanel").then((m) => ({ default: m.OutlinePanel })));

const onContents = (id: string, text: string) => updateContents(id, text);
const onViewState = (id: string, fields: ViewStateReport | { splitLayout: SplitLayout }) => setViewState(id, fields);

export function App() {
  const settings = useSettings();
  const { theme, toggleTheme } = useTheme();
  const { docs } = useDocuments();
  const groups = useEditorGroups();
  const workspace = useWorkspace();
  const windowClose = useWindowClose();
  useTreeFollowsDisk();
  useLaunchedFiles(workspace.openPath);
  const drafts = useDraftSession(workspace.setStatus);
  const [explorerShown, setExplorerShown] = useState(true);
  const [outlineShown, setOutlineShown] = useState(false);
  const [preferencesOpen, setPreferencesOpen] = useState(false);
  // What the column beside the rail shows, and a counter bumped each time the search is asked for.
  const [sideView, setSideView] = useState<"explorer" | "search">("explorer");
  const [searchFocusKey, setSearchFocusKey] = useState(0);
  const openWorkspaceSearch = useCallback(() => {
    setExplorerShown(true);
    setSideView("search");
    setSearchFocusKey((key) => key + 1);
  }, []);
  const closeWorkspaceSearch = useCallback(() => setSideView("explorer"), []);
  const [handles] = useState(createViewHandleRegistry);
  const { dispatch, focusedDoc, focusedGroupId } = groups;

  const info = useFocusedDocInfo(focusedDoc, workspace.root);
  const editorConfig = useEditorConfig(settings);
  useSpelling(settings.spellcheck);
  const sections = useTabSections(groups.groups, docs);

  const toggleExplorer = useCallback(() => setExplorerShown((shown) => !shown), []);
  const toggleOutline = useCallback(() => setOutlineShown((shown) => !shown), []);
  const hideOutline = useCallback(() => setOutlineShown(false), []);
  const revealHeading = useCallback(
    (place: HeadingPlace) => handles.get(groups.focusedGroup.id)?.revealHeading(place),
    [handles, groups.focusedGroup.id],
  );
  const openPreferences = useCallback(() => setPreferencesOpen(true), []);
  const onSelectTab = useCallback(
    (groupId: string, docId: string) => {
      dispatch({ type: "ACTIVATE_DOC", docId, groupId });
      dispatch({ type: "FOCUS_GROUP", groupId });
    },
    [dispatch],
  );
  const { previewFontSize, previewFont, frontMatter, remoteImages } = settings;
  const links = usePreviewLinks(workspace.openPath, workspace.setStatus);
  useEditorDrops(workspace);
  const renderPreview = useCallback(
    (doc: Document) => (
      <LazyPreview
        docId={doc.id}
        markdown={doc.contents}
        theme={theme}
        fontSize={previewFontSize}
        className={previewFont === "serif" ? "plumeta-serif" : undefined}
        frontMatter={frontMatter}
        docPath={doc.path}
        workspaceRoot={workspace.root}
        remoteImages={remoteImages}
        links={links}
      />
    ),
    [theme, previewFontSize, previewFont, frontMatter, workspace.root, remoteImages, links],
  );
  // A new document, and the keyboard focus in its editor.
  const newDocument = useCallback(() => {
    workspace.handleNewDoc();
    const id = documentStore.snapshot().activeId;
    if (id !== null) requestEditorFocus(id);
  }, [workspace.handleNewDoc]);
  // A file chosen in the tree with Enter gets the focus in its editor; a click leaves it in the tree.
  const openFromTree = useCallback(
    (path: string, how?: "keyboard") => {
      void workspace.openPath(path).then(() => {
        const doc = how === "keyboard" ? documentStore.snapshot().docs.find((d) => d.path === path) : undefined;
        if (doc !== undefined) requestEditorFocus(doc.id);
      });
    },
    [workspace.openPath],
  );
  // A match chosen in the workspace search: its file, the cursor on its line.
  const openMatch = useCallback(
    (path: string, line: number) => {
      void workspace.openPath(path).then(() => {
        const doc = documentStore.snapshot().docs.find((d) => d.path === path);
        if (doc !== undefined) requestEditorFocus(doc.id, { line });
      });
    },
    [workspace.openPath],
  );
  const handleNewDoc = useLatest(newDocument);
  const handleOpenDialog = useLatest(workspace.handleOpenDialog);
  const handleSave = useLatest(workspace.handleSave);
  const handleCloseDoc = useLatest(workspace.handleCloseDoc);
  const exportFolder = saveFolderFor(focusedDoc, workspace.root);
  const imageBase = baseFolder(focusedDoc?.path ?? null, workspace.root);
  const exportImages = useMemo(() => ({ base: imageBase }), [imageBase]);
  const exporting = useExport({
    doc: focusedDoc,
    theme,
    pageSize: settings.pageSize,
    folder: exportFolder,
    claimPath: workspace.claimPath,
    frontMatter,
    images: exportImages,
    setStatus: workspace.setStatus,
  });

  // Read when a command runs, whether from a key, the menu or the palette.
  const handlers = useRef<CommandContext | null>(null);
  handlers.current = buildCommandContext({
    focusedGroup: groups.focusedGroup,
    handles,
    exportMenu: exporting.exportMenu,
    handleSave: workspace.handleSave,
    handleOpenDialog: workspace.handleOpenDialog,
    handleNewDoc: newDocument,
    handleClose: workspace.handleClose,
    cycleTab: (step) => {
      const { id, docIds, activeDocId } = groups.focusedGroup;
      const next = tabAfter(docIds, activeDocId, step);
      if (next === null) return;
      dispatch({ type: "ACTIVATE_DOC", docId: next, groupId: id });
      requestEditorFocus(next);
    },
    split: groups.split,
    zoomIn,
    zoomOut,
    resetZoom,
    toggleTheme,
    setPreferencesOpen,
    setExplorerShown,
    setOutlineShown,
    openWorkspaceSearch,
  });
  useCommandRouting(() => handlers.current!);
  const runCommand = useCallback((id: CommandId) => runAction(id, handlers.current!), []);

  const paletteDocs = usePaletteDocs(docs);
  const paletteFiles = usePaletteFiles(workspace.tree);
  // The focused document as the export and print flows take it, read when they start.
  const exportSource = useLatest(
    (): ExportSource => ({
      markdown: focusedDoc?.contents ?? null,
      docTitle: focusedDoc ? displayName(focusedDoc.path) : "",
      theme,
      pageSize: settings.pageSize,
      folder: exportFolder,
      claimPath: workspace.claimPath,
      frontMatter,
      images: exportImages,
    }),
  );
  const setStatus = useLatest(workspace.setStatus);
  const exportFromPreferences = useCallback(() => {
    // The export menu's own flow; the same flow runs while the menu is not mounted.
    const menu = handlers.current?.exportMenu;
    if (menu) menu.exportHtml();
    else void exportHtml(exportSource(), setStatus);
  }, [exportSource, setStatus]);
  const printFromPreferences = useCallback(
    () => void handlePrintFromSettings(exportSource(), setStatus),
    [exportSource, setStatus],
  );

  return (
    <div
      className="app"
      data-explorer={explorerShown ? "shown" : "hidden"}
      data-outline={outlineShown ? "shown" : undefined}
      data-preferences={preferencesOpen || undefined}
    >
      <Rail
        theme={theme}
        explorerShown={explorerShown}
        onToggleExplorer={toggleExplorer}
        outlineShown={outlineShown}
        onToggleOutline={toggleOutline}
        onNewDoc={handleNewDoc}
        onToggleTheme={toggleTheme}
        onOpenPreferences={openPreferences}
      />
      {explorerShown && sideView === "search" && (
        <WorkspaceSearchPanel
          root={workspace.root}
          onOpenMatch={openMatch}
          onClose={closeWorkspaceSearch}
          focusKey={searchFocusKey}
        />
      )}
      {explorerShown && sideView === "explorer" && (
        <ExplorerColumn
          root={workspace.root}
          tree={workspace.tree}
          recents={workspace.recents}
          activePath={explorerActivePath(focusedDoc)}
          handleChooseRoot={workspace.handleChooseRoot}
          handleNewDoc={handleNewDoc}
          openPath={workspace.openPath}
          openFromTree={openFromTree}
          entryOps={getEntryOps()}
        />
      )}
      <main className="main-column">
        <Header
          breadcrumbs={info.breadcrumbs}
          dirty={info.dirty}
          canSave={focusedDoc !== null}
          onOpen={handleOpenDialog}
          onSave={handleSave}
        />
        <div className="tab-row">
          <TabStrip
            sections={sections}
            focusedGroupId={focusedGroupId}
            onSelectTab={onSelectTab}
            onFocusGroup={groups.focusGroup}
            onClose={handleCloseDoc}
            notes={drafts.tabNotes}
          />
          <button
            type="button"
            className="tab-row__new"
            title={`Nuevo documento (${shortcutOf("new")})`}
            aria-label="Nuevo documento"
            onClick={handleNewDoc}
          >
            <Plus size={16} aria-hidden="true" />
          </button>
          <div className="tab-row__export">
            <ExportMenu {...exporting.menuProps} />
          </div>
        </div>
        <div className="editing-area">
          <EditorGroupsView
            groups={groups.groups}
            focusedGroupId={focusedGroupId}
            docs={docs}
            theme={theme}
            editorConfig={editorConfig}
            zoom={settings.zoom}
            renderPreview={renderPreview}
            onModeChange={groups.setMode}
            onFocus={groups.focusGroup}
            onCloseGroup={groups.closeGroup}
            onContents={onContents}
            onViewState={onViewState}
            handles={handles}
          />
        </div>
        <CountingStatusBar
          docId={focusedDoc?.id ?? null}
          contents={focusedDoc?.contents ?? ""}
          fileName={info.fileName}
          line={info.line}
          column={info.column}
          status={workspace.status}
          zoom={settings.zoom}
        />
      </main>
      {outlineShown && (
        <Suspense fallback={<aside className="outline" aria-label="Esquema" />}>
          <OutlinePanel
            doc={focusedDoc}
            groupId={focusedGroupId}
            frontMatter={frontMatter}
            onReveal={revealHeading}
            onClose={hideOutline}
          />
        </Suspense>
      )}
      {/* Outside the grid's flow: the command palette, the close confirmation and the preferences dialog. */}
      <CloseConfirmDialog
        pendingClose={workspace.pendingClose}
        onConfirm={workspace.handleConfirmClose}
        onCancel={workspace.handleCancelClose}
        onSave={workspace.handleSaveAndClose}
      />
      <ReplaceConfirmDialog
        pendingReplace={workspace.pendingReplace}
        onConfirm={workspace.handleConfirmReplace}
        onCancel={workspace.handleCancelReplace}
      />
      <TrashConfirmDialog />
      <WindowCloseDialog
        pending={windowClose.pendingWindowClose}
        onConfirm={windowClose.confirmWindowClose}
        onCancel={windowClose.cancelWindowClose}
        onSave={windowClose.saveAndCloseWindow}
      />
      <CommandPalette
        docs={paletteDocs}
        files={paletteFiles}
        onSelectDoc={workspace.showDocument}
        onOpenFile={workspace.openPath}
        onRunCommand={runCommand}
      />
      <PreferencesDialog
        open={preferencesOpen}
        onOpenChange={setPreferencesOpen}
        settings={settings}
        onChange={updateSettings}
        currentRoot={workspace.root}
        onChooseRoot={workspace.handleChooseRoot}
        onExportHtml={exportFromPreferences}
        onOpenPrint={printFromPreferences}
      />
      {drafts.dialog}
      <EncodingDialog />
    </div>
  );
}
