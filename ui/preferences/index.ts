export { PreferencesDialog, type PreferencesDialogProps, type PreferencesSection } from "./PreferencesDialog";
export { SettingRow, type SettingRowProps } from "./SettingRow";
