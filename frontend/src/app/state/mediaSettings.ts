// The page-wide notice that the media settings changed, so that views which use the stock photo keys need not ask.

import type { MediaSettings } from "@/native/media";

export const MEDIA_SETTINGS_UPDATED = "nerith-media-settings-updated";

export function announceMediaSettings(settings: MediaSettings) {
  window.dispatchEvent(new CustomEvent<MediaSettings>(MEDIA_SETTINGS_UPDATED, { detail: settings }));
}

/** Returns the function that stops listening. */
export function onMediaSettingsUpdated(listener: (settings: MediaSettings) => void): () => void {
  const handle = (event: Event) => listener((event as CustomEvent<MediaSettings>).detail);
  window.addEventListener(MEDIA_SETTINGS_UPDATED, handle);
  return () => window.removeEventListener(MEDIA_SETTINGS_UPDATED, handle);
}
