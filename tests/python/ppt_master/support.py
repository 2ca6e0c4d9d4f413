"""Decks for the converter's tests: written into a temporary folder, exported, and read back."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

from lxml import etree

from . import SCRIPTS

NS = {
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "p": "http://schemas.openxmlformats.org/presentationml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "m": "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "mc": "http://schemas.openxmlformats.org/markup-compatibility/2006",
    "c": "http://schemas.openxmlformats.org/drawingml/2006/chart",
}
# The test packages bring these; a test that needs one fails when it is missing.
SOFFICE = "soffice"
PDFTOTEXT = "pdftotext"


def svg(body, view_box="0 0 1280 720"):
    return f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{view_box}" width="1280" height="720">{body}</svg>'


class Deck:
    """A deck folder removed when the test ends, or by `remove` when no test is given."""

    def __init__(self, test=None):
        self.folder = tempfile.mkdtemp(prefix="deck-test-")
        if test is not None:
            test.addCleanup(self.remove)

    def remove(self):
        shutil.rmtree(self.folder, True)

    def write(self, relative, text, binary=False):
        path = os.path.join(self.folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if binary else "w", **({} if binary else {"encoding": "utf-8"})) as stream:
            stream.write(text)
        return path

    def run(self, script, *args):
        return subprocess.run([sys.executable, os.path.join(SCRIPTS, script), *args], capture_output=True, text=True,
                              timeout=180, env=dict(os.environ, PYTHONUTF8="1", PYTHONDONTWRITEBYTECODE="1"))

    def export(self, *flags, name="deck.pptx", expect=0):
        output = os.path.join(self.folder, "output", name)
        result = self.run("svg_to_pptx.py", self.folder, "-o", output, *flags)
        assert result.returncode == expect, result.stderr + result.stdout
        return Package(output) if expect == 0 else result


class Package:
    def __init__(self, path):
        self.path = path
        self.zip = zipfile.ZipFile(path)
        self.names = self.zip.namelist()

    def xml(self, name):
        return etree.fromstring(self.zip.read(name))

    def slides(self):
        names = [n for n in self.names if re.fullmatch(r"ppt/slides/slide\d+\.xml", n)]
        return [self.xml(n) for n in sorted(names, key=lambda n: int(re.findall(r"\d+", n)[0]))]

    def slide_texts(self, slide, with_fallback=False):
        """The text of every paragraph, the native choice of each alternate shape only."""
        if not with_fallback:
            slide = etree.fromstring(etree.tostring(slide))
            for fallback in slide.iterfind(".//mc:Fallback", NS):
                fallback.getparent().remove(fallback)
        return ["".join(p.itertext()).strip() for p in slide.iterfind(".//a:p", NS) if "".join(p.itertext()).strip()]

    def pdf_text(self, folder):
        subprocess.run([SOFFICE, "--headless", "--convert-to", "pdf", "--outdir", folder, self.path],
                       capture_output=True, timeout=180, env=dict(os.environ, HOME=folder))
        pdf = os.path.join(folder, os.path.splitext(os.path.basename(self.path))[0] + ".pdf")
        return subprocess.run([PDFTOTEXT, "-layout", pdf, "-"], capture_output=True, text=True, timeout=60).stdout
