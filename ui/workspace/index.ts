export * from "./workspace";
export * from "./windowClose";
export * from "./pageWorkspace";
export { CloseConfirmDialog } from "./CloseConfirmDialog";
export { WindowCloseDialog } from "./WindowCloseDialog";
export { ReplaceConfirmDialog } from "./ReplaceConfirmDialog";
export { EncodingDialog } from "./EncodingDialog";
export { getEntryOps, TrashConfirmDialog, useTreeFollowsDisk } from "./pageEntries";
