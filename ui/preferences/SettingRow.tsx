import type { ReactNode } from "react";

export interface SettingRowProps {
  /** The setting's title. */
  readonly name: string;
  /** One explanatory sentence under the title. */
  readonly note: string;
  /** The control(s) shown at the right. */
  readonly children: ReactNode;
}

/** One setting: title and note on the left, its control(s) on the right. */
export function SettingRow({ name, note, children }: SettingRowProps) {
  return (
    <div className="plumeta-prefs__row">
      <div className="plumeta-prefs__row-text">
        <div className="plumeta-prefs__row-name">{name}</div>
        <p className="plumeta-prefs__row-note">{note}</p>
      </div>
      <div className="plumeta-prefs__row-controls">{children}</div>
    </div>
  );
}
