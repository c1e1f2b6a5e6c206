// The editing area: one editor group, or two side by side in a resizable
// split. Each group shows its document view or its empty state.

import { X } from "lucide-react";
import { Fragment, lazy, memo, Suspense, useCallback, type ReactNode } from "react";
import { Group, Panel, Separator } from "react-resizable-panels";
import type { Document, SplitLayout } from "../documents/store";
import { viewSplitLayout } from "../documents/store";
import type { EditorConfig, EditorTheme, ViewStateReport } from "../editor/MarkdownEditor";
import type { EditorGroup, GroupId, ViewMode } from "../groups/groups";
import { DocumentErrorBoundary } from "../render/DocumentErrorBoundary";
import { FreeGroupCard, NoDocument } from "./EmptyStates";
import type { DocumentViewHandle, ViewHandleRegistry } from "./viewHandles";
import "./editingArea.css";

// The editor, the preview and their libraries load with the first document.
const DocumentView = lazy(() => import("./DocumentView"));

export interface EditorGroupsViewProps {
  groups: readonly EditorGroup[];
  focusedGroupId: string;
  docs: readonly Document[];
  theme: EditorTheme;
  editorConfig: EditorConfig;
  zoom: number;
  renderPreview: (doc: Document) => ReactNode;
  onModeChange: (groupId: string, mode: ViewMode) => void;
  onFocus: (groupId: string) => void;
  onCloseGroup: (groupId: string) => void;
  onContents: (docId: string, text: string) => void;
  onViewState: (docId: string, fields: ViewStateReport | { splitLayout: SplitLayout }) => void;
  handles: ViewHandleRegistry;
}

export function EditorGroupsView(props: EditorGroupsViewProps) {
  const { groups, docs, ...rest } = props;
  const two = groups.length > 1;
  return (
    <Group className="editor-groups" orientation="horizontal">
      {groups.map((group, index) => (
        <Fragment key={group.id}>
          {index > 0 && <Separator className="editor-groups__divider" aria-label="Redimensionar grupos" />}
          <Panel id={group.id} minSize="20" defaultSize="50" className="editor-groups__panel">
            <GroupView
              {...rest}
              doc={group.activeDocId === null ? null : (docs.find((d) => d.id === group.activeDocId) ?? null)}
              group={group}
              position={index + 1}
              two={two}
            />
          </Panel>
        </Fragment>
      ))}
    </Group>
  );
}

interface GroupViewProps extends Omit<EditorGroupsViewProps, "groups" | "docs"> {
  group: EditorGroup;
  /** The document the group shows. */
  doc: Document | null;
  position: number;
  two: boolean;
}

const GroupView = memo(function GroupView({
  group,
  position,
  two,
  focusedGroupId,
  doc,
  theme,
  editorConfig,
  zoom,
  renderPreview,
  onModeChange,
  onFocus,
  onCloseGroup,
  onContents,
  onViewState,
  handles,
}: GroupViewProps) {
  const groupId: GroupId = group.id;

  const setHandle = useCallback(
    (handle: DocumentViewHandle | null) => {
      handles.set(groupId, handle);
      return () => handles.set(groupId, null);
    },
    [handles, groupId],
  );
  const onMode = useCallback((mode: ViewMode) => onModeChange(groupId, mode), [onModeChange, groupId]);
  // The group typed into is the focused one, also when the keyboard stayed
  // in its editor while another group took the focus (a new group beside
  // it): the header and the save act on the document being written.
  const onGroupContents = useCallback(
    (id: string, text: string) => {
      onFocus(groupId);
      onContents(id, text);
    },
    [onFocus, onContents, groupId],
  );
  const docId = doc?.id;
  const onSplitLayoutChange = useCallback(
    (splitLayout: SplitLayout) => {
      if (docId !== undefined) onViewState(docId, { splitLayout });
    },
    [onViewState, docId],
  );

  return (
    <section
      className="editor-group"
      aria-label={`Grupo de edición ${position}`}
      data-group={groupId}
      data-focused={groupId === focusedGroupId ? "true" : undefined}
      onPointerDown={() => onFocus(groupId)}
    >
      {two && (
        <div className="editor-group__bar">
          <button
            type="button"
            className="editor-group__close"
            title="Cerrar grupo"
            aria-label="Cerrar grupo"
            onClick={() => onCloseGroup(groupId)}
          >
            <X size={13} aria-hidden="true" />
          </button>
        </div>
      )}
      <div className="editor-group__body">
        <DocumentErrorBoundary key={doc?.id ?? "sin-documento"} area="el documento">
          {doc === null ? (
            two ? (
              <FreeGroupCard />
            ) : (
              <NoDocument />
            )
          ) : (
            <Suspense fallback={<div className="document-view" />}>
              <DocumentView
                ref={setHandle}
                doc={doc}
                theme={theme}
                mode={group.mode}
                onModeChange={onMode}
                onContents={onGroupContents}
                onViewState={onViewState}
                preview={renderPreview(doc)}
                editorConfig={editorConfig}
                splitLayout={viewSplitLayout(doc.viewState)}
                onSplitLayoutChange={onSplitLayoutChange}
                zoom={zoom}
                inFocusedGroup={groupId === focusedGroupId}
                groupId={groupId}
              />
            </Suspense>
          )}
        </DocumentErrorBoundary>
      </div>
    </section>
  );
});
