"""Reads a dataset (CSV, TSV, JSON or an .xlsx workbook) into a pandas table.

Workbooks go through the spreadsheet package when it is installed and otherwise through a small reader built on the
standard library, so that a figure never depends on a package the page could not load.
"""

import base64
import io
import json
import re
import zipfile
import xml.etree.ElementTree as ElementTree

import pandas as pd

MAX_XLSX_COLUMNS = 16384


def has_dataset(text_data, binary_data):
    return bool(text_data) or bool(binary_data)


def _nerith_load_dataframe(data_format, text_data=None, binary_data=None):
    """The table of one request; an empty table when it carries no data."""
    data_format = (data_format or "csv").strip().lower()
    if data_format == "xlsx":
        return read_xlsx(_as_bytes(binary_data))
    if not text_data:
        return pd.DataFrame()
    text = text_data.lstrip("\ufeff")
    if data_format == "tsv":
        return pd.read_csv(io.StringIO(text), sep="\t")
    if data_format == "json":
        return _read_json(text)
    return pd.read_csv(io.StringIO(text))


def _as_bytes(binary_data):
    if binary_data is None:
        return b""
    if isinstance(binary_data, str):
        return base64.b64decode(binary_data)
    if hasattr(binary_data, "to_py"):
        binary_data = binary_data.to_py()
    return bytes(binary_data)


def _read_json(text):
    value = json.loads(text)
    if isinstance(value, dict) and isinstance(value.get("data"), list) and isinstance(value.get("columns"), list):
        return pd.DataFrame(value["data"], columns=value["columns"])
    if isinstance(value, (list, dict)):
        return pd.DataFrame(value)
    raise ValueError("A JSON dataset must be a table of records or of columns.")


def read_xlsx(data):
    if not data:
        raise ValueError("No .xlsx workbook bytes were provided.")
    if not zipfile.is_zipfile(io.BytesIO(data)):
        raise ValueError("The input is not an .xlsx workbook. Export legacy .xls data as .xlsx or CSV.")
    try:
        import openpyxl  # noqa: F401  (only its presence is asked)
    except ImportError:
        return read_xlsx_minimal(data)
    return pd.read_excel(io.BytesIO(data), engine="openpyxl")


def _local(tag):
    return tag.rsplit("}", 1)[-1]


def _children(node, name):
    return [child for child in node if _local(child.tag) == name]


def _descendants(node, name):
    return [child for child in node.iter() if _local(child.tag) == name]


def _string_item_text(item):
    # Phonetic runs (rPh) repeat the reading of the text, not the text itself.
    parts = []
    for child in item:
        if _local(child.tag) == "t":
            parts.append(child.text or "")
        elif _local(child.tag) == "r":
            parts.extend(t.text or "" for t in _children(child, "t"))
    return "".join(parts)


def _shared_strings(archive):
    if "xl/sharedStrings.xml" not in archive.namelist():
        return []
    root = ElementTree.fromstring(archive.read("xl/sharedStrings.xml"))
    return [_string_item_text(item) for item in _children(root, "si")]


def _first_sheet_path(archive):
    names = set(archive.namelist())
    try:
        workbook = ElementTree.fromstring(archive.read("xl/workbook.xml"))
        rels = ElementTree.fromstring(archive.read("xl/_rels/workbook.xml.rels"))
        targets = {rel.get("Id"): rel.get("Target", "") for rel in _descendants(rels, "Relationship")}
        for sheet in _descendants(workbook, "sheet"):
            rel_id = next((v for k, v in sheet.attrib.items() if _local(k) == "id"), None)
            target = targets.get(rel_id, "")
            path = target.lstrip("/") if target.startswith("/") else "xl/" + target
            if path in names:
                return path
    except (KeyError, ElementTree.ParseError):
        pass
    numbered = []
    for name in names:
        match = re.fullmatch(r"xl/worksheets/sheet(\d+)\.xml", name)
        if match:
            numbered.append((int(match.group(1)), name))
    if not numbered:
        raise ValueError("Excel 文件中未找到工作表")
    return min(numbered)[1]


def _column_index(reference):
    letters = re.match(r"[A-Za-z]*", reference).group(0).upper()
    index = 0
    for letter in letters:
        index = index * 26 + (ord(letter) - 64)
    if index > MAX_XLSX_COLUMNS:
        raise ValueError("Excel 列索引超出 .xlsx 支持范围")
    return index - 1 if letters else None


def _number(text):
    try:
        return float(text) if ("." in text or "e" in text.lower()) else int(text)
    except ValueError:
        return text


def _cell_value(cell, strings):
    kind = cell.get("t", "n")
    value_node = next(iter(_children(cell, "v")), None)
    raw = value_node.text if value_node is not None and value_node.text is not None else None
    if kind == "inlineStr":
        inline = next(iter(_children(cell, "is")), None)
        return _string_item_text(inline) if inline is not None else None
    if raw is None or kind == "e":
        return None
    if kind == "s":
        index = int(raw)
        return strings[index] if 0 <= index < len(strings) else None
    if kind == "b":
        return raw.strip() == "1"
    if kind in ("str", "d"):
        return raw
    return _number(raw.strip())


def _sheet_rows(root, strings):
    rows = {}
    next_row = 0
    for row in _descendants(root, "row"):
        row_number = int(row.get("r")) - 1 if row.get("r", "").isdigit() else next_row
        next_row = row_number + 1
        cells = rows.setdefault(row_number, {})
        next_column = 0
        for cell in _children(row, "c"):
            column = _column_index(cell.get("r", "")) if cell.get("r") else None
            column = next_column if column is None else column
            next_column = column + 1
            cells[column] = _cell_value(cell, strings)
    if not rows:
        return []
    width = max((max(cells) + 1 for cells in rows.values() if cells), default=0)
    return [[rows.get(r, {}).get(c) for c in range(width)] for r in range(max(rows) + 1)]


def read_xlsx_minimal(data):
    """The first worksheet of a workbook, its first row as the header, read with the standard library only."""
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        strings = _shared_strings(archive)
        root = ElementTree.fromstring(archive.read(_first_sheet_path(archive)))
    rows = _sheet_rows(root, strings)
    if not rows:
        return pd.DataFrame()
    header = [f"Unnamed: {i}" if value is None or str(value).strip() == "" else str(value)
              for i, value in enumerate(rows[0])]
    return pd.DataFrame(rows[1:], columns=header)
