// The question asked before a document with unsaved changes is closed.

import type { PendingClose } from "./workspace";
import { ConfirmDialog } from "./ConfirmDialog";

export interface CloseConfirmDialogProps {
  pendingClose: PendingClose | null;
  onConfirm: () => void;
  onCancel: () => void;
  /** Saves the document (asking for a path when it has none), then closes it. */
  onSave?: () => void;
}

export function CloseConfirmDialog({ pendingClose, onConfirm, onCancel, onSave }: CloseConfirmDialogProps) {
  return (
    <ConfirmDialog
      open={pendingClose !== null}
      title={`¿Cerrar «${pendingClose?.name ?? ""}» sin guardar?`}
      description="El documento tiene cambios sin guardar. Si lo cierras ahora, esos cambios se pierden."
      confirmLabel="Cerrar sin guardar"
      onConfirm={onConfirm}
      onCancel={onCancel}
      onSave={onSave}
    />
  );
}
