export { TabStrip, type TabStripProps } from "./TabStrip";
export { tabSectionsFor, type TabInfo, type TabSection } from "./tabSections";
export { EditorGroupsView, type EditorGroupsViewProps } from "./EditorGroupsView";
export { createViewHandleRegistry, type DocumentViewHandle, type ViewHandleRegistry } from "./viewHandles";
