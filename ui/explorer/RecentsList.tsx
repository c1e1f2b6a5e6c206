// The recently opened files, in the host's order: one stop of the Tab key
// (the row last moved to, else the first), the arrow keys moving between rows.

import { Clock } from "lucide-react";
import { useId, useState, type KeyboardEvent } from "react";
import type { RecentFile } from "../host";

export interface RecentsListProps {
  recents: readonly RecentFile[];
  onOpenFile: (path: string) => void;
}

export function RecentsList({ recents, onOpenFile }: RecentsListProps) {
  const headingId = useId();
  const [chosen, setChosen] = useState<string | null>(null);
  const current = recents.some((recent) => recent.path === chosen) ? chosen : (recents[0]?.path ?? null);
  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const rows = [...event.currentTarget.querySelectorAll<HTMLElement>(".explorer-recents__row")];
    const at = rows.indexOf(event.target as HTMLElement);
    if (at < 0) return;
    const to =
      event.key === "ArrowDown" ? at + 1 : event.key === "ArrowUp" ? at - 1 : event.key === "Home" ? 0 : event.key === "End" ? rows.length - 1 : -1;
    const target = rows[to];
    if (target === undefined) return;
    event.preventDefault();
    target.focus();
  };
  return (
    <section className="explorer-recents" aria-labelledby={headingId}>
      <div className="explorer-recents__heading">
        <h2 id={headingId} className="explorer-recents__title">
          Recientes
        </h2>
        <Clock className="explorer-recents__clock" size={12} aria-hidden />
      </div>
      {recents.length === 0 ? (
        <p className="explorer__message">Aún no hay archivos recientes.</p>
      ) : (
        <ul className="explorer-recents__list" onKeyDown={onKeyDown}>
          {recents.map((recent) => (
            <li key={recent.path}>
              <button
                type="button"
                className="explorer-recents__row"
                title={recent.path}
                tabIndex={recent.path === current ? 0 : -1}
                onFocus={() => setChosen(recent.path)}
                onClick={() => onOpenFile(recent.path)}
              >
                <span className="explorer-recents__name">{recent.name}</span>
                <span className="explorer-recents__path">{recent.path}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
