export { useDraftSession, confirmSave, discardAllDrafts, pageDraftSession } from "./useDraftSession";
export type { DiskMark } from "./disk";
export { OverwriteDialog } from "./OverwriteDialog";
