// Holds the explorer's place in the grid until the explorer exists.

export function ExplorerPlaceholder() {
  return <aside className="explorer-placeholder" aria-label="Explorador" />;
}
