// The recently opened files, in the host's order.

import { Clock } from "lucide-react";
import { useId } from "react";
import type { RecentFile } from "../host";

export interface RecentsListProps {
  recents: readonly RecentFile[];
  onOpenFile: (path: string) => void;
}

export function RecentsList({ recents, onOpenFile }: RecentsListProps) {
  const headingId = useId();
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
        <ul className="explorer-recents__list">
          {recents.map((recent) => (
            <li key={recent.path}>
              <button
                type="button"
                className="explorer-recents__row"
                title={recent.path}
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
