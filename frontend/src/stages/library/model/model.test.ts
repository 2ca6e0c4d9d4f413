import { readFileSync } from "node:fs";
import { expect, test } from "vitest";
import { filterPapers, searchable, sortPapers } from "./papers";
import { countBibtexEntries, decodeExport, findArxivId, REFERENCE_FORMATS } from "./references";
import { samplePaper } from "./samplePaper";
import { NO_SELECTION, selectRow } from "./selection";
import { snippetOf } from "./snippets";

const papers = [
  samplePaper({ id: "a", title: "Sparse Attention", authors: ["Li, Ada"], year: 2021, pdf_path: "/a.pdf" }),
  samplePaper({ id: "b", title: "注意力机制综述", tags: ["Attention"] }),
  samplePaper({ id: "c", title: "Dense Retrieval", year: 2019, pdf_path: "/c.pdf", is_indexed: true }),
  samplePaper({ id: "d", title: "Graphs", year: 2023, notes: " " }),
];
const ids = (list: Iterable<{ id: string }>) => [...list].map(({ id }) => id).join("");

test("papers without the sorted value come last in both directions", () => {
  expect(ids(sortPapers(papers, { key: "year", descending: false }))).toBe("cadb");
  expect(ids(sortPapers(papers, { key: "year", descending: true }))).toBe("dacb");
});

test.each([
  ["all", "ATTENTION", "ab"],
  ["all", "ada 2021", "a"],
  ["all", "注意力", "b"],
  ["recordOnly", "attention", "b"],
  ["unindexed", "", "a"],
  ["notes", "", ""],
] as const)("filter %s with query %j", (filter, query, expected) => {
  expect(ids(filterPapers(papers.map(searchable), filter, query))).toBe(expected);
});

test("a range swings around its anchor, and a toggle keeps the rest", () => {
  let selection = NO_SELECTION;
  const click = (index: number, modifiers = {}) => {
    selection = selectRow(selection, papers, index, modifiers);
    return [...selection.ids].sort().join("");
  };
  expect([click(1), click(3, { range: true }), click(0, { range: true })]).toEqual(["b", "bcd", "ab"]);
  expect([click(3, { toggle: true }), click(0, { toggle: true }), click(2)]).toEqual(["abd", "bd", "c"]);
});

test("exports keep BibTeX keys apart and RIS fields on one line", () => {
  const twin = samplePaper({ title: "T", bibtex: "@article{li21,\n title={T}}", pages: "3--9", abstract_text: "a\nb" });
  expect(REFERENCE_FORMATS.bib.write([twin, twin]).match(/@.*/g)).toEqual(["@article{li21,", "@article{li21-2,"]);
  expect(REFERENCE_FORMATS.ris.write([twin])).toBe(
    "TY  - JOUR\r\nTI  - T\r\nSP  - 3\r\nEP  - 9\r\nAB  - a b\r\nER  - \r\n",
  );
});

test("identifiers, entries and encodings are recognised in what the user brings", () => {
  const texts = [
    "1706.03762v7",
    "https://arxiv.org/abs/hep-th/9901001",
    "see arXiv: 2101.00001.",
    "10.1145/3292.50033",
  ];
  expect(texts.map(findArxivId)).toEqual(["1706.03762", "hep-th/9901001", "2101.00001", undefined]);
  expect(countBibtexEntries("@String{a={b}}\n% @book{old,\n@article{x,\nemail={a@b{}}}\n @misc(y,")).toBe(2);
  expect(decodeExport(Uint8Array.of(0xd6, 0xd0, 0xce, 0xc4))).toBe("中文");
  expect(decodeExport(Uint8Array.of(0xff, 0xfe, 0x2d, 0x4e))).toBe("中");
});

test("an export is decoded in the encoding its program wrote", () => {
  const latin1 = (text: string) => Uint8Array.from([...text].map((char) => char.charCodeAt(0)));
  const cases: [Uint8Array, string][] = [
    [latin1("author = {G\u00f3mez}"), "author = {Gómez}"],
    [latin1("{Mu\u00f1}, title = {B}"), "{Muñ}, title = {B}"],
    [Uint8Array.of(0xfe, 0xff, 0x00, 0x41, 0x00, 0xdc), "AÜ"],
    [Uint8Array.of(0xef, 0xbb, 0xbf, 0x41), "A"],
    [Uint8Array.of(0xd5, 0xc5, 0xc8, 0xfd, 0x20, 0x61, 0x6e, 0x64), "张三 and"],
  ];
  for (const [bytes, text] of cases) expect(decodeExport(bytes)).toBe(text);
});

test("the collected exports of other programs decode to their text", () => {
  const folder = new URL("../../../../../tests/commands/library/corpus/encoding/", import.meta.url);
  const expected: Record<string, string> = {
    "encoding-utf-16BE-with-header.bib": "Ü ist ein Umlaut",
    "encoding-utf-16BE-without-header.bib": "Ü ist ein Umlaut",
    "encoding-utf-8-with-header.bib": "Ü ist ein Umlaut",
    "encoding-windows-1252-with-header.bib": "25° C",
    "encoding-windows-1252-without-header.bib": "25° C",
    "gbk.bib": "测试期刊",
    "tiny-BE-noBOM.bib": "Christmas turkey",
    "tiny-BE-withBOM.bib": "Christmas turkey",
    "tiny-LE-noBOM.bib": "Christmas turkey",
    "tiny-LE-withBOM.bib": "Christmas turkey",
  };
  for (const [name, part] of Object.entries(expected)) {
    const text = decodeExport(new Uint8Array(readFileSync(new URL(name, folder))));
    expect(text, name).toContain(part);
    expect(text, name).toContain("@");
  }
});

test("a hit shows the stretch around the query, taken literally", () => {
  const { parts, quote } = snippetOf(`${"filler ".repeat(40)}We port it to C++ at last. Then more.`, "c++");
  expect([parts[0]![0], parts[1], quote]).toEqual(["…", "C++", "C++ at last"]);
});
