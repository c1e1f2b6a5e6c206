// The "Exportar" button at the end of the tab row and its drop-down of five
// entries. Each entry closes the menu and starts its flow; the flow reports
// its outcome later through `onStatus`.
import { useImperativeHandle, useRef, useState, type ReactNode, type Ref } from "react";
import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { ChevronDown, Code, Download, FileText, FileType, FileType2, Printer } from "lucide-react";
import { shortcutOf } from "../commands/commands";
import type { FrontMatterDisplay, ResolvedTheme } from "../render";
import {
  downloadMarkdown,
  exportHtml as exportHtmlFlow,
  exportOfficeDocument,
  printDocument,
  type ClaimPath,
  type ExportSource,
  type ImagePlace,
} from "./flows";
import "./export-menu.css";

export interface ExportMenuHandle {
  /** Runs the HTML export exactly as the menu entry does. */
  exportHtml(): Promise<void>;
}

export interface ExportMenuProps {
  markdown: string | null;
  docTitle: string;
  theme: ResolvedTheme;
  pageSize?: string;
  /** The folder the save dialogs start in; none for the home folder. */
  folder?: string | null;
  /** Clears a path with the open documents before it is written. */
  claimPath?: ClaimPath;
  frontMatter?: FrontMatterDisplay;
  /** Where the document's local images are read from. */
  images?: ImagePlace;
  onStatus: (text: string) => void;
  ref?: Ref<ExportMenuHandle>;
}

interface EntryProps {
  entry: string;
  icon: ReactNode;
  label: string;
  description: string;
  shortcut?: string;
  disabled: boolean;
  onSelect: () => void;
}

function Entry({ entry, icon, label, description, shortcut, disabled, onSelect }: EntryProps) {
  return (
    <DropdownMenu.Item className="export-menu__item" data-entry={entry} disabled={disabled} onSelect={onSelect}>
      <span className="export-menu__icon" aria-hidden="true">
        {icon}
      </span>
      <span className="export-menu__text">
        <span className="export-menu__label">{label}</span>
        <span className="export-menu__description">{description}</span>
      </span>
      {shortcut ? <span className="export-menu__shortcut">{shortcut}</span> : null}
    </DropdownMenu.Item>
  );
}

export function ExportMenu({
  markdown,
  docTitle,
  theme,
  pageSize = "A4",
  folder = null,
  claimPath,
  frontMatter,
  images,
  onStatus,
  ref,
}: ExportMenuProps) {
  const [open, setOpen] = useState(false);
  // The drop-down opens on the pointer going down. When a page-wide listener
  // has already claimed that event (the resizable panels watch every press
  // for their separators), the click opens it instead.
  const pointerTaken = useRef(false);
  // The handle reads the latest inputs at the moment it is called.
  const latest = useRef<{ source: ExportSource; onStatus: (text: string) => void }>(null!);
  latest.current = { source: { markdown, docTitle, theme, pageSize, folder, claimPath, frontMatter, images }, onStatus };

  useImperativeHandle(
    ref,
    () => ({ exportHtml: () => exportHtmlFlow(latest.current.source, latest.current.onStatus) }),
    [],
  );

  const disabled = markdown === null;
  // Each entry works on the document as it was when the entry was chosen.
  const start = (flow: (source: ExportSource, status: (text: string) => void) => Promise<void>) => () => {
    void flow(latest.current.source, latest.current.onStatus);
  };
  const iconSize = 15;

  return (
    <DropdownMenu.Root open={open} onOpenChange={setOpen} modal={false}>
      <DropdownMenu.Trigger asChild>
        <button
          type="button"
          className="export-menu__trigger"
          title="Descargar, exportar e imprimir"
          onPointerDown={(event) => {
            pointerTaken.current = event.defaultPrevented;
          }}
          onClick={() => {
            if (pointerTaken.current) setOpen(true);
            pointerTaken.current = false;
          }}
        >
          <Download size={13} aria-hidden="true" />
          <span>Exportar</span>
          <ChevronDown size={11} aria-hidden="true" />
        </button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="export-menu__content" align="end" sideOffset={5}>
          <Entry
            icon={<FileText size={iconSize} />}
            entry="markdown"
            label="Descargar Markdown"
            description="Copia .md del documento original"
            disabled={disabled}
            onSelect={start(downloadMarkdown)}
          />
          <DropdownMenu.Separator className="export-menu__separator" />
          <Entry
            icon={<Code size={iconSize} />}
            entry="html"
            label="Exportar HTML"
            description="Archivo autónomo con estilos embebidos"
            shortcut={shortcutOf("export")}
            disabled={disabled}
            onSelect={start(exportHtmlFlow)}
          />
          <Entry
            icon={<Printer size={iconSize} />}
            entry="print"
            label="Imprimir / Guardar PDF"
            description="Abre el diálogo de impresión del sistema"
            disabled={disabled}
            onSelect={start(printDocument)}
          />
          <DropdownMenu.Separator className="export-menu__separator" />
          <Entry
            icon={<FileType size={iconSize} />}
            entry="docx"
            label="Exportar a Word (.docx)"
            description="Documento de Word moderno"
            disabled={disabled}
            onSelect={start((source, status) => exportOfficeDocument(source, "docx", status))}
          />
          <Entry
            icon={<FileType2 size={iconSize} />}
            entry="odt"
            label="Exportar a OpenDocument (.odt)"
            description="Para LibreOffice y OpenOffice"
            disabled={disabled}
            onSelect={start((source, status) => exportOfficeDocument(source, "odt", status))}
          />
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
