import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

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

function pdfjsData(): Plugin {
  return {
    name: "pdfjs-data",
    configureServer(server) {
      const files = pdfjsDataFiles();
      server.middlewares.use((request, response, next) => {
        const file = files.get(request.url?.slice(1) ?? "");
        if (file) response.end(readFileSync(file));
        else next();
      });
    },
    generateBundle() {
      for (const [fileName, file] of pdfjsDataFiles()) {
        this.emitFile({ type: "asset", fileName, source: readFileSync(file) });
      }
    },
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), pdfjsData()],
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
