// Values in the web view's local storage. Storage never stops the page: a missing, unreadable or ill-typed value
// reads as the default, and a failed write is dropped.

import { clamp, isFiniteNumber, isRecord, parseJson } from "@/lib/values";

export interface Stored<Value> {
  read(): Value;
  write(value: Value): void;
  remove(): void;
}

/** Turns anything into a valid value, the default if need be. */
export type Reader<Value> = (raw: unknown) => Value;

function quietly<Result>(access: () => Result): Result | undefined {
  try {
    return access();
  } catch {
    return undefined;
  }
}

export function storedText<Value>(
  key: string,
  parse: (text: string | undefined) => Value,
  format: (value: Value) => string = String,
): Stored<Value> {
  return {
    read: () => parse(quietly(() => localStorage.getItem(key)) ?? undefined),
    write: (value) => quietly(() => localStorage.setItem(key, format(value))),
    remove: () => quietly(() => localStorage.removeItem(key)),
  };
}

export function storedJson<Value>(key: string, reader: Reader<Value>): Stored<Value> {
  return storedText(key, (text) => reader(parseJson(text ?? "")), JSON.stringify);
}

export const flag =
  (fallback: boolean): Reader<boolean> =>
  (raw) =>
    typeof raw === "boolean" ? raw : fallback;

export const text: Reader<string> = (raw) => (typeof raw === "string" ? raw : "");

/** The default is never rounded, so it may be finer than `decimals`. */
export const numberIn =
  (fallback: number, min: number, max: number, decimals = 0): Reader<number> =>
  (raw) =>
    isFiniteNumber(raw) && raw !== fallback ? Number(clamp(raw, min, max).toFixed(decimals)) : fallback;

/** The first choice is the default. */
export const oneOf =
  <const Choices extends readonly [string, ...string[]]>(...choices: Choices): Reader<Choices[number]> =>
  (raw) =>
    choices.find((choice) => choice === raw) ?? choices[0];

/** An object with exactly these fields, each falling back on its own. */
export function fields<Value extends object>(readers: { [Key in keyof Value]: Reader<Value[Key]> }): Reader<Value> {
  return (raw) => {
    const record = isRecord(raw) ? raw : {};
    const entries = Object.entries<Reader<unknown>>(readers).map(([key, read]) => [key, read(record[key])]);
    return Object.fromEntries(entries) as Value;
  };
}

/** A map without the entries that fail `isValid`. */
export function mapOf<Value>(isValid: (value: unknown) => value is Value): Reader<Record<string, Value>> {
  return (raw) => {
    const entries = Object.entries(isRecord(raw) ? raw : {}).filter(([, value]) => isValid(value));
    return Object.fromEntries(entries) as Record<string, Value>;
  };
}

/** A list without the items that fail `isValid`. */
export function listOf<Item>(isValid: (item: unknown) => item is Item): Reader<Item[]> {
  return (raw) => (Array.isArray(raw) ? raw.filter(isValid) : []);
}
