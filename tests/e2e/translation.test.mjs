// The reader's layout-keeping translation, in the real window, with a stand-in for the outside translator that runs
// the application's own translator script.
import assert from "node:assert/strict";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, launch, text } from "./support/app.mjs";
import { startGateway } from "./support/gateway.mjs";
import { typeset } from "./support/typeset.mjs";

const PDF = typeset(
  String.raw`\documentclass{article}\begin{document}Sparse attention keeps long documents affordable.\end{document}`,
);

/** Reports two stages, then waits for the test to let it finish. */
const HIGH_LEVEL = String.raw`
import asyncio, os, shutil, types

async def do_translate_async_stream(settings, source):
    yield {"type": "progress_start", "stage": "Automatic Term Extraction", "overall_progress": 0}
    yield {"type": "progress_update", "stage": "Translate Paragraphs", "overall_progress": 30}
    while not os.path.exists(os.environ["STUB_RELEASE"]):
        await asyncio.sleep(0.1)
    yield {"type": "progress_end", "stage": "Save PDF", "overall_progress": 100}
    output = os.path.join(settings.translation.output, "source.zh.mono.pdf")
    shutil.copyfile(source, output)
    yield {"type": "finish", "translate_result": types.SimpleNamespace(mono_pdf_path=output)}
`;

const CONFIG = String.raw`
class _Settings:
    def __init__(self, **fields):
        self.__dict__.update(fields)

OpenAISettings = PDFSettings = SettingsModel = TranslationSettings = _Settings
`;

/** Drops uv's own arguments and the isolated mode, which would hide the stand-in package. */
const UVX = `#!/bin/sh
shift 9
PYTHONPATH="$STUB_PACKAGE" exec python3 -X "$@"
`;

async function openReader(t) {
  const gateway = await startGateway();
  t.after(() => gateway.stop());
  let release;
  const app = await launch(t, {
    env: { ...gateway.env, https_proxy: "http://127.0.0.1:1" },
    prepare(app) {
      app.putFile("stand-in/pdf2zh_next/__init__.py");
      app.putFile("stand-in/pdf2zh_next/config.py", CONFIG);
      app.putFile("stand-in/pdf2zh_next/high_level.py", HIGH_LEVEL);
      const bin = join(app.home, "stand-in-bin");
      app.putFile(join(bin, "uvx"), UVX, 0o755);
      release = join(app.home, "release");
      Object.assign(app.env, {
        PATH: `${bin}:${process.env.PATH}`,
        STUB_PACKAGE: join(app.home, "stand-in"),
        STUB_RELEASE: release,
      });
    },
  });
  await app.click(text("文献库", "nav"));
  await app.click(text("添加"));
  await app.click(text("导入 PDF", "[role=menu]"));
  await app.answerFileDialog(app.putFile("sparse.pdf", PDF));
  await app.press("Escape");
  await app.doubleClick(text("sparse", "[role=grid]"));
  await app.waitFor(text("Sparse attention", ".pdf-text"));
  return { app, release };
}

test("the reader translates a PDF with progress, can stop, and then shows the translation", async (t) => {
  const { app, release } = await openReader(t);
  const translate = "[aria-label='翻译全文（保留版式）']";

  await app.click(translate);
  await app.waitFor(text("正在翻译正文 30%", "[role=status]"));
  await app.click(text("停止", "[role=status] button"));
  await app.waitFor(text("PDF 翻译已取消"));
  await app.waitForGone(text("正在翻译正文", "[role=status]"));
  const [{ id: paperId }] = await app.invoke("library_list_papers");
  assert.equal(await app.invoke("library_get_translated_pdf", { paperId }), null);

  writeFileSync(release, "");
  await app.click(translate);
  await app.waitFor("[aria-label=查看原文]");
  const translated = await app.invoke("library_get_translated_pdf", { paperId });
  assert.match(translated, /translated-zh-pdf2zh-next-2\.10\.2\/[0-9a-f]{64}\.pdf$/);
  await eventually(() => existsSync(translated));
  await app.click("[aria-label=查看原文]");
  await app.waitFor("[aria-label=查看中文译稿]");
});
