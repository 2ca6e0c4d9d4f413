"""Turns a drawn figure into its files: PNG at 600 and 300 dpi, SVG text and PDF, all cropped tight on white and
free of creation dates, so that the same figure always gives the same bytes."""

import base64
import io
import os

PNG_DPI_PRINT = 600
PNG_DPI_DRAFT = 300
_SAVE = {"bbox_inches": "tight", "facecolor": "white"}
_METADATA = {"svg": {"Date": None}, "pdf": {"CreationDate": None, "ModDate": None}, "png": {}}


def figure_bytes(fig, file_format, dpi=None):
    buffer = io.BytesIO()
    options = dict(_SAVE, format=file_format, metadata=_METADATA[file_format])
    if dpi:
        options["dpi"] = dpi
    fig.savefig(buffer, **options)
    return buffer.getvalue()


def _data_url(data):
    return "data:image/png;base64," + base64.b64encode(data).decode("ascii")


def export_figure(fig):
    """The figure's files as the worker returns them."""
    return {
        "png600DataUrl": _data_url(figure_bytes(fig, "png", PNG_DPI_PRINT)),
        "png300DataUrl": _data_url(figure_bytes(fig, "png", PNG_DPI_DRAFT)),
        "svgMarkup": figure_bytes(fig, "svg").decode("utf-8"),
        "pdfBase64": base64.b64encode(figure_bytes(fig, "pdf")).decode("ascii"),
    }


def save_figure_files(fig, prefix):
    """Writes prefix.png (600 dpi), prefix.svg and prefix.pdf and returns their paths."""
    folder = os.path.dirname(prefix)
    if folder:
        os.makedirs(folder, exist_ok=True)
    paths = []
    for file_format, dpi in (("png", PNG_DPI_PRINT), ("svg", None), ("pdf", None)):
        path = f"{prefix}.{file_format}"
        with open(path, "wb") as handle:
            handle.write(figure_bytes(fig, file_format, dpi))
        paths.append(path)
    return paths
