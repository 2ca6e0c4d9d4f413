// The wire check over calls planted beside the real bridge: each file below is one call, right or wrong.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { checkWire } from "../../scripts/check-wire.mjs";

const root = join(import.meta.dirname, "../..");

const TABLE = {
  read_text: { args: { path: "string" }, result: "string" },
  tree: {
    args: { dir: "string", depth: { nullable: "integer" } },
    result: {
      list: {
        fields: {
          name: "string",
          kind: { enum: ["directory", "file"] },
          children: { nullable: { list: { repeats: 1 } } },
        },
        omit_empty: ["children"],
      },
    },
  },
  save: {
    args: {
      item: {
        fields: { title: "string", tags: { list: "string" }, note: { nullable: "string" }, pinned: "boolean" },
        or_default: ["pinned"],
        aliases: { title: "name" },
      },
    },
    result: "null",
  },
  export_archive: { args: { path: "string" }, result: "raw_bytes" },
  settings: { args: {}, result: "json" },
  find: { args: {}, result: { fields: { note: { nullable: "string" } } } },
  write_bytes: { args: { data: "bytes" }, result: "null" },
};

const IMPORTS = 'import { invoke, invokeForBytes } from "./bridge";\n';
const NODE = 'interface Node { name: string; kind: "directory" | "file"; children?: Node[] }\n';

// Each case: the calls of one file, and the problems expected of it (none for a call that fits).
const CASES = {
  fits: [
    `${NODE}export const a = (dir: string) => invoke<Node[]>("tree", { dir, depth: null });
     export const b = () => invoke("save", { item: { name: "x", tags: [] } });
     export const c = (path: string) => invokeForBytes("export_archive", { path });
     export const d = () => invoke<{ anything: number }>("settings");
     export const e = (depth: { depth: number } | { depth: null }) => invoke("tree", { dir: ".", ...depth });`,
    [],
  ],
  unknownCommand: ['export const a = () => invoke("read_texts", { path: "a" });', [/no command "read_texts"/]],
  keyNotRead: [
    'export const a = (pathName: string) => invoke("read_text", { pathName });',
    [/sends "pathName"/, /leaves out "path"/],
  ],
  requiredKeyMayBeMissing: [
    'export const a = (path?: string) => invoke<string>("read_text", { path });',
    [/may leave out "path"/],
  ],
  replyFieldNotWritten: [
    'export const a = () => invoke<{ name: string; size: number }[]>("tree", { dir: "." });',
    [/reply\[\]\.size: reads a field that the core never writes/],
  ],
  omittedFieldReadAsPresent: [
    'export const a = () => invoke<{ children: unknown[] }[]>("tree", { dir: "." });',
    [/children: the core leaves it out when empty/],
  ],
  nestedRecordRepeated: [
    'interface N { name: string; children?: { title: string }[] }\nexport const a = () => invoke<N[]>("tree", { dir: "." });',
    [/children\[\]\.title: reads a field/],
  ],
  nullReadAsLeftOut: [
    'export const a = () => invoke<{ note?: string }>("find");\nexport const b = () => invoke<{ note: string | null }>("find");',
    [/note: the core may write null/],
  ],
  enumNames: [
    'export const a = () => invoke<{ kind: "file" | "folder" }[]>("tree", { dir: "." });',
    [/may write directory/],
  ],
  nestedArgument: [
    'export const a = () => invoke("save", { item: { title: "x", tag: [] } });',
    [/item"\.tag: sends a field that the core does not read/, /leaves out "tags"/],
  ],
  keysOfAUnion: [
    'export const a = (from: { path: string } | { file: string }) => invoke("read_text", from);',
    [/sends "file"/, /may leave out "path"/],
  ],
  keysUnknown: ['export const a = (args: object) => invoke("read_text", args);', [/whose keys no type names/]],
  kindOfValue: [
    'export const a = () => invoke("read_text", { path: 3 });\n' +
      'export const b = (data: string) => invoke("write_bytes", { data });\n' +
      'export const c = (data: Uint8Array) => invoke("write_bytes", { data });',
    [/the core uses a string here/, /the core uses bytes here/],
  ],
  bytesReply: ['export const a = () => invokeForBytes("read_text", { path: "a" });', [/is read as bytes/]],
  throughWrapper: [
    `async function run<R>(command: string, args: object) { return invoke<R>(command, { ...args, depth: 2 }); }
     export const a = () => run<Node[]>("tree", { dirs: "." });\n${NODE}`,
    [/sends "dirs"/, /leaves out "dir"/],
  ],
};

const folder = mkdtempSync(join(tmpdir(), "wire-"));
after(() => rmSync(folder, { recursive: true, force: true }));
copyFileSync(join(root, "frontend/src/native/bridge.ts"), join(folder, "bridge.ts"));
for (const [name, [source]] of Object.entries(CASES)) writeFileSync(join(folder, `${name}.ts`), IMPORTS + source);
const problems = checkWire(folder, TABLE);

for (const [name, [, expected]] of Object.entries(CASES)) {
  test(name, () => {
    const found = problems.filter((problem) => problem.startsWith(join(folder, `${name}.ts:`)));
    assert.equal(found.length, expected.length, found.join("\n"));
    for (const pattern of expected)
      assert.ok(
        found.some((problem) => pattern.test(problem)),
        `${pattern}\n${found}`,
      );
  });
}

test("the front end's own calls fit the core's table", () => {
  const table = JSON.parse(readFileSync(join(root, "docs/commands.json"), "utf8"));
  assert.deepEqual(checkWire(join(root, "frontend/src/native"), table), []);
});
