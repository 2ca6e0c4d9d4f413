"""Run pinned pdf2zh-next with stdin-only credentials and fixed progress records."""
import asyncio
import json
import logging
import os
import sys

PROGRESS = sys.stdout
STAGES = {
    "Automatic Term Extraction": "terms",
    "Translate Paragraphs": "translate",
    "Typesetting": "render",
    "Add Fonts": "render",
    "Generate drawing instructions": "render",
    "Subset font": "render",
    "Save PDF": "render",
}


def record(text):
    print(f"orvanta:{text}", file=PROGRESS, flush=True)


def classify(text):
    text = str(text).lower()
    if "error code: 401" in text or "error code: 403" in text:
        record("error-auth")
    elif "error code:" in text or "connection error" in text or "request timed out" in text:
        record("error-service")
    elif "scanned" in text:
        record("error-scanned")


def build_settings(credentials, work):
    from pdf2zh_next.config import OpenAISettings, PDFSettings, SettingsModel, TranslationSettings

    return SettingsModel(
        report_interval=2.0,
        translation=TranslationSettings(lang_in="en", lang_out="zh", output=work, ignore_cache=True),
        pdf=PDFSettings(no_dual=True, watermark_output_mode="no_watermark"),
        translate_engine_settings=OpenAISettings(
            openai_base_url=credentials["base_url"],
            openai_api_key=credentials["api_key"],
            openai_model=credentials["model"],
            openai_timeout="60",
        ),
    )


def percent(event):
    try:
        value = int(float(event.get("overall_progress") or 0))
    except (TypeError, ValueError):
        value = 0
    return min(max(value, 0), 100)


async def translate(stream_translate, settings, source):
    async for event in stream_translate(settings, source):
        kind = event.get("type")
        if kind in ("progress_start", "progress_update", "progress_end"):
            record(f"progress:{STAGES.get(event.get('stage'), 'layout')}:{percent(event)}")
        elif kind == "error":
            classify(f"{event.get('error', '')} {event.get('details', '')}")
            return None
        elif kind == "finish":
            return getattr(event.get("translate_result"), "mono_pdf_path", None)
    return None


def place_output(output, source):
    if not output:
        return 1
    output = os.path.realpath(output)
    if os.path.dirname(output) != os.path.dirname(source) or output == source:
        return 1
    os.replace(output, os.path.join(os.path.dirname(source), "translated.pdf"))
    return 0


def main():
    logging.disable(logging.CRITICAL)
    sys.stdout = sys.stderr
    try:
        from pdf2zh_next.config import OpenAISettings, PDFSettings, SettingsModel, TranslationSettings  # noqa: F401
        from pdf2zh_next.high_level import do_translate_async_stream
    except Exception:
        record("error-setup")
        return 1
    try:
        credentials = json.loads(sys.stdin.buffer.read())
        work = os.getcwd()
        source = os.path.realpath(os.path.join(work, "source.pdf"))
        settings = build_settings(credentials, work)
        record("ready")
        output = asyncio.run(translate(do_translate_async_stream, settings, source))
        return place_output(output, source)
    except Exception as error:
        classify(error)
        return 1


sys.exit(main())
