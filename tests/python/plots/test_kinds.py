"""Every built-in plot kind drawn from the fixture tables into PNG, SVG and PDF, with a clean layout check."""

import base64
import json
import struct
import unittest

from orvanta_plots import run_job
from orvanta_plots.settings import PLOT_KINDS

from .fixtures import KIND_REQUESTS, plot_request


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack(">II", data[16:24])


def png_bytes(data_url):
    prefix, _, body = data_url.partition(",")
    assert prefix == "data:image/png;base64"
    return base64.b64decode(body)


class EveryKindTest(unittest.TestCase):
    def test_fixture_covers_every_kind(self):
        self.assertEqual(sorted(KIND_REQUESTS), sorted(PLOT_KINDS))
        self.assertEqual(len(PLOT_KINDS), 21)

    def test_each_kind_writes_png_svg_and_pdf(self):
        for kind in PLOT_KINDS:
            with self.subTest(kind=kind):
                reply = run_job(plot_request(kind))
                self.assertEqual(reply["type"], "result", reply.get("message"))
                self.assertEqual(reply["id"], f"job_{kind}")
                payload = reply["payload"]
                print_w, print_h = png_size(png_bytes(payload["png600DataUrl"]))
                draft_w, draft_h = png_size(png_bytes(payload["png300DataUrl"]))
                self.assertAlmostEqual(print_w / draft_w, 2.0, delta=0.02)
                self.assertAlmostEqual(print_h / draft_h, 2.0, delta=0.02)
                self.assertTrue(payload["svgMarkup"].lstrip().startswith("<?xml"))
                self.assertIn("<svg", payload["svgMarkup"])
                self.assertNotIn("<dc:date>", payload["svgMarkup"])
                pdf = base64.b64decode(payload["pdfBase64"])
                self.assertTrue(pdf.startswith(b"%PDF"))
                self.assertNotIn(b"/CreationDate", pdf)
                diagnostics = payload["layoutDiagnostics"]
                self.assertTrue(diagnostics["passed"], diagnostics["issues"])
                self.assertGreaterEqual(diagnostics["axesCount"], 1)
                self.assertEqual(payload["stderr"], "")
                self.assertIn("rowCount", payload)
                self.assertEqual("plotSummary" in payload, kind in ("bar", "line_err"))
                # Plain JSON values only: the page hands the payload on, and the tool writes it as strict JSON.
                json.dumps(payload, allow_nan=False)

    def test_same_request_gives_the_same_files(self):
        first = run_job(plot_request("raincloud"))["payload"]
        second = run_job(plot_request("raincloud"))["payload"]
        for key in ("svgMarkup", "pdfBase64", "png300DataUrl"):
            self.assertEqual(first[key], second[key], key)


if __name__ == "__main__":
    unittest.main()
