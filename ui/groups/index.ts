export * from "./groups";
export * from "./editorGroups";
export * from "./useEditorGroups";
