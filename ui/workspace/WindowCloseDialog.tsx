// The question asked before the window closes with unsaved documents.

import { ConfirmDialog } from "./ConfirmDialog";
import { windowCloseDescription, windowCloseTitle, type PendingWindowClose } from "./windowClose";

export interface WindowCloseDialogProps {
  pending: PendingWindowClose | null;
  onConfirm: () => void;
  onCancel: () => void;
  /** Saves every unsaved document (asking paths for untitled ones), then closes. */
  onSave?: () => void;
}

export function WindowCloseDialog({ pending, onConfirm, onCancel, onSave }: WindowCloseDialogProps) {
  return (
    <ConfirmDialog
      open={pending !== null}
      title={windowCloseTitle()}
      description={windowCloseDescription(pending?.unsaved ?? 0)}
      confirmLabel="Cerrar sin guardar"
      onConfirm={onConfirm}
      onCancel={onCancel}
      onSave={onSave}
    />
  );
}
