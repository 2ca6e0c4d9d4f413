// Builds the front end and writes it out as the tables of src/shell/web/bundle.h: STEM.bin holds the compressed files
// one after another, and STEM.cpp includes it and says where each lies.
// usage: node scripts/embed-front-end.mjs STEM
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { brotliCompress, constants } from "node:zlib";
import { build } from "vite";

// The highest quality saves about a tenth more, and turns a rebuild of seconds into one of half a minute.
const BROTLI = { params: { [constants.BROTLI_PARAM_QUALITY]: 5, [constants.BROTLI_PARAM_LGWIN]: 22 } };

const policyHash = (script) => `'sha256-${createHash("sha256").update(script).digest("base64")}'`;
const literal = JSON.stringify;

/** In the order of their keys' bytes, which the lookup relies on. */
function readFiles(folder) {
  return readdirSync(folder, { recursive: true })
    .filter((name) => statSync(join(folder, name)).isFile())
    .sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)))
    .map((name) => ({ key: `/${name}`, content: readFileSync(join(folder, name)) }));
}

function fileRows(files, bodies) {
  let end = 0;
  return files.map(({ key }, index) => {
    const { length } = bodies[index];
    end += length;
    return `{${literal(key)}, {orvanta_front_end + ${end - length}, ${length}}}`;
  });
}

function scriptRows(files) {
  return files.filter(({ key }) => /\.m?js$/.test(key)).map(({ content }) => literal(policyHash(content)));
}

function inlineScriptRows(files) {
  return files
    .filter(({ key }) => key.endsWith(".html"))
    .flatMap(({ key, content }) =>
      [...content.toString().matchAll(/<script\b[^>]*>(.*?)<\/script>/gis)]
        .filter(([, script]) => script)
        .map(([, script]) => `{${literal(key)}, ${literal(policyHash(script))}}`),
    );
}

const table = (type, name, rows) =>
  `static constexpr std::array<${type}, ${rows.length}> ${name}{{\n${rows.join(",\n")}\n}};`;

const stem = process.argv[2];
const root = fileURLToPath(new URL("../frontend", import.meta.url));
await build({ root, logLevel: "warn", build: { outDir: stem, emptyOutDir: true } });

const files = readFiles(stem);
const bodies = await Promise.all(files.map(({ content }) => promisify(brotliCompress)(content, BROTLI)));
const stored = Buffer.concat(bodies);
writeFileSync(`${stem}.bin`, stored);
writeFileSync(
  `${stem}.cpp`,
  `#include <array>

#include "shell/web/bundle.h"

asm(R"(.pushsection .rodata
orvanta_front_end: .incbin ${literal(`${stem}.bin`)}
.popsection)");
extern "C" const char orvanta_front_end[${stored.length}];

orvanta::FrontEndBundle orvanta::embedded_front_end() {
${table("EmbeddedFile", "files", fileRows(files, bodies))}
${table("std::string_view", "scripts", scriptRows(files))}
${table("InlineScriptHash", "inline_scripts", inlineScriptRows(files))}
return {files, scripts, inline_scripts};
}
`,
);
