// How texts name a keyboard shortcut: "⌘N" on Apple platforms, "Ctrl+N" elsewhere.

const APPLE_PATTERN = /mac|iphone|ipad|ipod/i;

/** Whether the platform name and user-agent text name an Apple platform. */
export function isApplePlatform(
  platform: string = typeof navigator === "undefined" ? "" : (navigator.platform ?? ""),
  userAgent: string = typeof navigator === "undefined" ? "" : (navigator.userAgent ?? ""),
): boolean {
  return APPLE_PATTERN.test(`${platform} ${userAgent}`);
}

export function shortcutLabel(key: string, apple: boolean = isApplePlatform()): string {
  return apple ? `⌘${key}` : `Ctrl+${key}`;
}
