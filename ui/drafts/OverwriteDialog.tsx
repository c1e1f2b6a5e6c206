// The question asked before a save overwrites a file that another program
// changed since the document was read or last saved.

import { ConfirmDialog } from "../workspace/ConfirmDialog";

export interface OverwriteDialogProps {
  /** The name of the file in question; null when nothing is asked. */
  name: string | null;
  onOverwrite: () => void;
  onCancel: () => void;
}

export function OverwriteDialog({ name, onOverwrite, onCancel }: OverwriteDialogProps) {
  return (
    <ConfirmDialog
      open={name !== null}
      title={`«${name ?? ""}» cambió en el disco`}
      description={
        "Otro programa modificó el archivo después de que lo abrieras o guardaras. Si lo sobrescribes, esos " +
        "cambios se pierden; si cancelas, se conservan las dos versiones: la del disco y la tuya sin guardar."
      }
      confirmLabel="Sobrescribir"
      onConfirm={onOverwrite}
      onCancel={onCancel}
    />
  );
}
