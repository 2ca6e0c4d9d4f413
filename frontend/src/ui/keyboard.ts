import type { KeyboardEvent as ReactKeyboardEvent } from "react";

const IME_KEY_CODE = 229;

/** Whether a key belongs to an input method. WebKit ends the composition before its last key, so the code counts too. */
export function isComposing(event: KeyboardEvent | ReactKeyboardEvent): boolean {
  const native = "nativeEvent" in event ? event.nativeEvent : event;
  return native.isComposing || native.keyCode === IME_KEY_CODE;
}
