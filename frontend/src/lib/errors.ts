// Turning whatever was thrown into text for the user.

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
