export { CommandPalette, type CommandPaletteProps } from "./CommandPalette";
export { filterPalette, fileLabel, PALETTE_ACTIONS, type PaletteDoc, type PaletteAction, type PaletteResult } from "./filterPalette";
export { paletteDocs, paletteFiles, usePaletteDocs, usePaletteFiles, type PaletteTreeNode } from "./paletteInputs";
