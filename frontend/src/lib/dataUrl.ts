/** A file or other blob as a data URL. */
export function dataUrlOf(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}

export const base64Of = (dataUrl: string) => dataUrl.slice(dataUrl.indexOf("base64,") + "base64,".length);

export const bytesOf = (dataUrl: string) => Uint8Array.from(atob(base64Of(dataUrl)), (byte) => byte.charCodeAt(0));

/** Bytes as standard Base64, in pieces small enough for the argument list of one call. */
export function base64OfBytes(bytes: ArrayBuffer | Uint8Array): string {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  let binary = "";
  for (let at = 0; at < view.length; at += 0x8000) binary += String.fromCharCode(...view.subarray(at, at + 0x8000));
  return btoa(binary);
}
