import { expect, test } from "vitest";
import { normaliseMaths } from "./syntax";

test.each([
  ["inline TeX delimiters", "so \\( a^2 \\) holds", "so $a^2$ holds"],
  ["display TeX delimiters", "\\[\nx=1\n\\]", "$$\nx=1\n$$"],
  ["prices", "from $5 to $10", "from \\$5 to \\$10"],
  ["a formula that starts with a digit", "$2^n$ steps", "$2^n$ steps"],
  ["an escaped reference", "see \\[1\\]", "see \\[1\\]"],
  ["code, even while its fence is still open", "`\\(a\\)`\n```tex\n\\[b\\] $5", "`\\(a\\)`\n```tex\n\\[b\\] $5"],
])("normaliseMaths: %s", (_name, text, expected) => {
  expect(normaliseMaths(text)).toBe(expected);
});
