// The question asked when a file is not UTF-8: open it as Latin-1 /
// Windows-1252 (and save it back so), convert it to UTF-8, or leave it closed.

import * as Dialog from "@radix-ui/react-dialog";
import { useRef, useSyncExternalStore } from "react";
import { displayName } from "../documents/paths";
import type { TextEncoding } from "../host";
import "./workspace.css";

interface Question {
  readonly path: string;
  readonly answer: (choice: TextEncoding | null) => void;
}

let question: Question | null = null;
let listeners: ReadonlyArray<() => void> = [];

function setQuestion(next: Question | null): void {
  question = next;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners = [...listeners, listener];
  return () => {
    listeners = listeners.filter((other) => other !== listener);
  };
}

const current = () => question;

/** Asks how to open a file that is not UTF-8; a later question cancels an earlier one. */
export function askEncoding(path: string): Promise<TextEncoding | null> {
  return new Promise((resolve) => {
    question?.answer(null);
    setQuestion({
      path,
      answer: (choice) => {
        setQuestion(null);
        resolve(choice);
      },
    });
  });
}

export function EncodingDialog() {
  const asked = useSyncExternalStore(subscribe, current, current);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const name = asked === null ? "" : displayName(asked.path);
  return (
    <Dialog.Root
      open={asked !== null}
      onOpenChange={(open) => {
        if (!open) asked?.answer(null);
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="confirm-dialog__overlay" />
        <Dialog.Content
          className="confirm-dialog encoding-dialog"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            cancelRef.current?.focus();
          }}
        >
          <Dialog.Title className="confirm-dialog__title">«{name}» no está en UTF-8</Dialog.Title>
          <Dialog.Description className="confirm-dialog__description">
            Su texto parece escrito en Latin-1 / Windows-1252, la codificación de muchos programas antiguos de
            Windows. Puedes abrirlo así y se guardará de nuevo en Windows-1252, sin cambiar nada que no edites, o
            abrirlo y guardarlo desde ahora en UTF-8.
          </Dialog.Description>
          <div className="confirm-dialog__actions">
            <button ref={cancelRef} type="button" className="confirm-dialog__cancel" onClick={() => asked?.answer(null)}>
              Cancelar
            </button>
            <button type="button" className="confirm-dialog__cancel" onClick={() => asked?.answer("utf-8")}>
              Convertir a UTF-8
            </button>
            <button type="button" className="encoding-dialog__open" onClick={() => asked?.answer("windows-1252")}>
              Abrir como Windows-1252
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
