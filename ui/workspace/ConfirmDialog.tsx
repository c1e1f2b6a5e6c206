// A modal question: "Cancelar" (focused when it opens; the Escape key and a
// click outside count as it), a destructive answer and, for the close
// questions, "Guardar".

import * as Dialog from "@radix-ui/react-dialog";
import { useRef } from "react";
import "./workspace.css";

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  description: string;
  confirmLabel: string;
  onConfirm: () => void;
  onCancel: () => void;
  /** When given, a third answer "Guardar". */
  onSave?: () => void;
}

export function ConfirmDialog({ open, title, description, confirmLabel, onConfirm, onCancel, onSave }: ConfirmDialogProps) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next) => {
        if (!next) onCancel();
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="confirm-dialog__overlay" />
        <Dialog.Content
          className="confirm-dialog"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            cancelRef.current?.focus();
          }}
        >
          <Dialog.Title className="confirm-dialog__title">{title}</Dialog.Title>
          <Dialog.Description className="confirm-dialog__description">{description}</Dialog.Description>
          <div className="confirm-dialog__actions">
            <button ref={cancelRef} type="button" className="confirm-dialog__cancel" onClick={onCancel}>
              Cancelar
            </button>
            <button type="button" className="confirm-dialog__confirm" onClick={onConfirm}>
              {confirmLabel}
            </button>
            {onSave !== undefined && (
              <button type="button" className="confirm-dialog__save" onClick={onSave}>
                Guardar
              </button>
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
