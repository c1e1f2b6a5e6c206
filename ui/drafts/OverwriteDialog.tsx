// The question asked before a save overwrites a file that another program
// changed since the document was read or last saved.

import * as Dialog from "@radix-ui/react-dialog";
import { useRef } from "react";
import "./drafts.css";

export interface OverwriteDialogProps {
  /** The name of the file in question; null when nothing is asked. */
  name: string | null;
  onOverwrite: () => void;
  onCancel: () => void;
}

export function OverwriteDialog({ name, onOverwrite, onCancel }: OverwriteDialogProps) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  return (
    <Dialog.Root
      open={name !== null}
      onOpenChange={(open) => {
        if (!open) onCancel();
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="overwrite-dialog__overlay" />
        <Dialog.Content
          className="overwrite-dialog"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            cancelRef.current?.focus();
          }}
        >
          <Dialog.Title className="overwrite-dialog__title">{`«${name ?? ""}» cambió en el disco`}</Dialog.Title>
          <Dialog.Description className="overwrite-dialog__description">
            Otro programa modificó el archivo después de que lo abrieras o guardaras. Si lo sobrescribes, esos
            cambios se pierden; si cancelas, se conservan las dos versiones: la del disco y la tuya sin guardar.
          </Dialog.Description>
          <div className="overwrite-dialog__actions">
            <button ref={cancelRef} type="button" className="overwrite-dialog__cancel" onClick={onCancel}>
              Cancelar
            </button>
            <button type="button" className="overwrite-dialog__confirm" onClick={onOverwrite}>
              Sobrescribir
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
