// The question asked before another text is written to the file of an open
// document with unsaved changes (a new document saved under its name, an
// export or a copy written over it). Going on keeps those changes as an
// untitled document.

import { ConfirmDialog } from "./ConfirmDialog";
import type { PendingReplace } from "./workspace";

export interface ReplaceConfirmDialogProps {
  pendingReplace: PendingReplace | null;
  onConfirm: () => void;
  onCancel: () => void;
}

export function replaceTitle(name: string): string {
  return `¿Reemplazar «${name}»?`;
}

export function replaceDescription(name: string): string {
  return (
    `«${name}» está abierto con cambios sin guardar, y su archivo va a recibir otro texto. ` +
    "Si lo reemplazas, esos cambios no se pierden: siguen abiertos en un documento «Sin título.md»."
  );
}

export function ReplaceConfirmDialog({ pendingReplace, onConfirm, onCancel }: ReplaceConfirmDialogProps) {
  const name = pendingReplace?.name ?? "";
  return (
    <ConfirmDialog
      open={pendingReplace !== null}
      title={replaceTitle(name)}
      description={replaceDescription(name)}
      confirmLabel="Reemplazar"
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}
