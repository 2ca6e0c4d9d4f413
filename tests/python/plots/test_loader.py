"""Reading datasets: CSV, TSV and JSON texts, and .xlsx workbooks through the standard-library reader, both one
written by the spreadsheet package (read alike by that package) and hand-made ones that hold each cell kind."""

import importlib.util
import io
import unittest
import zipfile

import pandas as pd

from orvanta_plots import run_job
from orvanta_plots.loader import _nerith_load_dataframe, read_xlsx_minimal

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def workbook(sheets, first_target="worksheets/sheet2.xml", strings=()):
    """An .xlsx archive whose workbook names one sheet, reached through its relationship."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("xl/workbook.xml", f'<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}"><sheets>'
                                            '<sheet name="Data" sheetId="1" r:id="rId7"/></sheets></workbook>')
        archive.writestr("xl/_rels/workbook.xml.rels",
                         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                         f'<Relationship Id="rId7" Target="{first_target}"/></Relationships>')
        items = "".join(f"<si>{s}</si>" for s in strings)
        archive.writestr("xl/sharedStrings.xml", f'<sst xmlns="{MAIN_NS}">{items}</sst>')
        for name, rows in sheets.items():
            archive.writestr(f"xl/worksheets/{name}.xml",
                             f'<worksheet xmlns="{MAIN_NS}"><sheetData>{rows}</sheetData></worksheet>')
    return buffer.getvalue()


CELL_KINDS = (
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>flag</t></is></c>'
    '<c r="D1" t="s"><v>1</v></c></row>'
    '<row r="2"><c r="A2"><v>7</v></c><c r="B2" t="e"><v>#DIV/0!</v></c><c r="C2" t="b"><v>1</v></c>'
    '<c r="D2"><v>2.5</v></c></row>'
    '<row r="4"><c r="A4"><v>1e3</v></c><c r="C4" t="b"><v>0</v></c><c r="D4"><v>abc</v></c>'
    '<c r="E4" t="str"><v>=x</v></c></row>'
)


class WorkbookTest(unittest.TestCase):
    def test_cell_kinds_and_placement(self):
        data = workbook({"sheet1": '<row r="1"><c r="A1"><v>0</v></c></row>', "sheet2": CELL_KINDS},
                        strings=("<t>dose</t>", "<r><t>sc</t></r><r><t>ore</t></r><rPh><t>x</t></rPh>"))
        df = read_xlsx_minimal(data)
        self.assertEqual(list(df.columns), ["dose", "Unnamed: 1", "flag", "score", "Unnamed: 4"])
        rows = df.astype(object).where(df.notna(), None).values.tolist()
        self.assertEqual(rows, [[7, None, True, 2.5, None], [None] * 5, [1000.0, None, False, "abc", "=x"]])

    def test_lowest_numbered_sheet_without_workbook_part(self):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w") as archive:
            for number, value in ((3, "late"), (2, "early")):
                archive.writestr(f"xl/worksheets/sheet{number}.xml",
                                 f'<worksheet xmlns="{MAIN_NS}"><sheetData><row><c t="inlineStr"><is><t>{value}'
                                 '</t></is></c></row></sheetData></worksheet>')
        self.assertEqual(list(read_xlsx_minimal(buffer.getvalue()).columns), ["early"])

    def test_workbook_failures(self):
        beyond = workbook({"sheet2": '<row r="1"><c r="XFE1"><v>1</v></c></row>'})
        empty = io.BytesIO()
        with zipfile.ZipFile(empty, "w") as archive:
            archive.writestr("[Content_Types].xml", "<Types/>")
        for data, message in ((beyond, "Excel 列索引超出 .xlsx 支持范围"), (empty.getvalue(), "Excel 文件中未找到工作表")):
            with self.subTest(message=message), self.assertRaisesRegex(ValueError, message):
                read_xlsx_minimal(data)
        with self.assertRaisesRegex(ValueError, "No .xlsx workbook bytes were provided."):
            _nerith_load_dataframe("xlsx", binary_data=b"")

    @unittest.skipUnless(importlib.util.find_spec("openpyxl"), "openpyxl is not installed")
    def test_workbook_written_by_the_spreadsheet_package(self):
        import openpyxl
        book = openpyxl.Workbook()
        sheet = book.active
        for row in (["组别", "dose", None, "score", "ok"], ["A", 10, None, 1.5, True], ["B", None, None, 2.25, False],
                    ["C", 30, "note", "text", None], [None, 1e-7, None, -4, True]):
            sheet.append(row)
        book.create_sheet("second").append(["other"])
        buffer = io.BytesIO()
        book.save(buffer)
        data = buffer.getvalue()
        minimal = read_xlsx_minimal(data)
        reference = pd.read_excel(io.BytesIO(data))
        self.assertEqual(list(minimal.columns), list(reference.columns))
        self.assertEqual(minimal.astype(object).where(minimal.notna(), None).values.tolist(),
                         reference.astype(object).where(reference.notna(), None).values.tolist())
        reply = run_job({"type": "analyze_and_plot", "format": "xlsx", "binaryData": data, "plotKind": "bar",
                         "yColumns": ["dose"]})
        self.assertEqual(reply["payload"]["rowCount"], 4)


class TextFormatsTest(unittest.TestCase):
    def test_csv_tsv_and_json_read_the_same_table(self):
        texts = {"csv": "\ufeffk,v\na,1\nb,2\n", "tsv": "k\tv\na\t1\nb\t2\n",
                 "json": '[{"k": "a", "v": 1}, {"k": "b", "v": 2}]'}
        for data_format, text in texts.items():
            with self.subTest(data_format=data_format):
                df = _nerith_load_dataframe(data_format, text)
                self.assertEqual(list(df.columns), ["k", "v"])
                self.assertEqual(df["v"].tolist(), [1, 2])
        columns = _nerith_load_dataframe("json", '{"k": ["a", "b"], "v": [1, 2]}')
        self.assertEqual(columns["k"].tolist(), ["a", "b"])

    def test_no_data_gives_an_empty_table(self):
        self.assertTrue(_nerith_load_dataframe("csv").empty)


if __name__ == "__main__":
    unittest.main()
