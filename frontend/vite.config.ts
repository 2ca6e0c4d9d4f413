import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import { faceFromCollection } from "./build/fontFace";
import { slideFonts } from "./build/slideFonts";

const here = dirname(fileURLToPath(import.meta.url));
const packageRoot = (name: string) => dirname(createRequire(import.meta.url).resolve(`${name}/package.json`));
const pdfjsRoot = packageRoot("pdfjs-dist");

/** The data pdf.js fetches by name at run time, as served address to file. Without it Chinese PDFs stay blank. */
function pdfjsDataFiles(): Map<string, string> {
  const files = new Map<string, string>();
  for (const folder of ["cmaps", "standard_fonts", "wasm"]) {
    for (const name of readdirSync(join(pdfjsRoot, folder))) {
      files.set(`pdfjs/${folder}/${name}`, join(pdfjsRoot, folder, name));
    }
  }
  return files;
}

/** The Python runtime's core, which the figure worker loads from the page's own files, never from a network. */
function pythonCoreFiles(): Map<string, string> {
  const root = packageRoot("pyodide");
  const names = ["pyodide.asm.js", "pyodide.asm.wasm", "python_stdlib.zip", "pyodide-lock.json"];
  return new Map(names.map((name) => [`pyodide/${name}`, join(root, name)]));
}

/** The Chinese face for the figures' labels: matplotlib reads neither web fonts nor collections, so one face is cut
 * out of the system's Noto CJK collection. */
const CJK_COLLECTION = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const CJK_FACE = "fonts/NotoSansSC-Regular.otf";
let cjkFace: Buffer | undefined;
const figureFont = () => (cjkFace ??= faceFromCollection(readFileSync(CJK_COLLECTION), "Noto Sans CJK SC"));

/** Files that the page fetches by name at run time, as served address to their bytes. */
function bundledFiles(name: string, files: () => Map<string, () => Buffer>): Plugin {
  return {
    name,
    configureServer(server) {
      const served = files();
      server.middlewares.use((request, response, next) => {
        const file = served.get(request.url?.slice(1).split("?")[0] ?? "");
        if (file) response.end(file());
        else next();
      });
    },
    generateBundle() {
      for (const [fileName, source] of files()) this.emitFile({ type: "asset", fileName, source: source() });
    },
  };
}

const fromDisk = (files: Map<string, string>) =>
  new Map([...files].map(([served, file]) => [served, () => readFileSync(file)]));

/** The slide fonts and their manifest, which the slide previews and the offline presentation embed. */
function slideFontFiles(): Map<string, () => Buffer> {
  const { manifest, files } = slideFonts();
  const served = fromDisk(new Map(files.map(({ name, source }) => [`ppt-fonts/${name}`, source])));
  return new Map([["ppt-fonts/manifest.json", () => Buffer.from(JSON.stringify(manifest))], ...served]);
}

export default defineConfig({
  plugins: [
    react(),
    tailwindcss(),
    bundledFiles("pdfjs-data", () => fromDisk(pdfjsDataFiles())),
    bundledFiles("python-figure-runtime", () => new Map([...fromDisk(pythonCoreFiles()), [CJK_FACE, figureFont]])),
    bundledFiles("ppt-fonts", slideFontFiles),
  ],
  // The build's setting, from CMake; see ORVANTA_FIGURE_PACKAGE_INDEX there.
  define: { __FIGURE_PACKAGE_INDEX__: JSON.stringify(process.env.ORVANTA_FIGURE_PACKAGE_INDEX ?? "") },
  cacheDir: join(here, "../.cache/vite"),
  resolve: {
    alias: {
      "@": join(here, "src"),
      // The Vim keys must share the page's one Monaco: take their module build, and map the paths that it imports.
      "monaco-vim": join(packageRoot("monaco-vim"), "dist/index.mjs"),
      "monaco-editor/esm/vs": "monaco-editor",
    },
  },
  server: { port: 3000, strictPort: true },
  worker: { format: "es" },
  build: {
    target: "safari17",
    // The files are read from the executable, not from a network, and the large chunks load on demand.
    chunkSizeWarningLimit: 5000,
    reportCompressedSize: false,
    // Otherwise importing one component from "@/ui" would put all of them into the chunk that the start waits for.
    rollupOptions: { treeshake: { moduleSideEffects: (id) => !/\/src\/ui\/.*\.tsx?$/.test(id) } },
  },
  test: { include: ["src/**/*.test.ts"], environment: "node" },
});
