import { describe, expect, test } from "vitest";
import { slideProgressOf } from "@/app/state/slideProgress";
import { deckPages, hiddenSlides, notesByPage } from "./deck";
import { drawableSvg, slideSize } from "./documents";
import { FontEmbedder, mentions, textCodePoints, type FontFace } from "./fonts";
import { inlinePictures, picturePaths, resolvePicture } from "./pictures";
import { revisionRequest } from "./pins";
import { presentationHtml } from "./presentation";

const shard = (file: string, from: number, to: number) => ({
  file,
  ranges: [[from, to]] as [number, number][],
  unicodeRangeCss: `U+${from.toString(16)}-${to.toString(16)}`,
});

const FACES: FontFace[] = [
  {
    id: "space-grotesk",
    family: "Space Grotesk",
    aliases: [],
    weight: "400",
    style: "normal",
    alwaysInclude: true,
    shards: [{ file: "space-grotesk.woff2", ranges: [], unicodeRangeCss: "" }],
  },
  {
    id: "noto-sans-sc",
    family: "Noto Sans SC",
    aliases: ["思源黑体"],
    weight: "400",
    style: "normal",
    defaultCjkFallback: true,
    shards: [shard("noto-sans-sc/001.woff2", 0x4e00, 0x4fff), shard("noto-sans-sc/002.woff2", 0x5000, 0x9fff)],
  },
  {
    id: "lxgw-wenkai",
    family: "LXGW WenKai Screen",
    aliases: ["霞鹜文楷", "Kaiti SC"],
    weight: "500",
    style: "normal",
    shards: [shard("lxgw-wenkai/001.woff2", 0x4e00, 0x9fff)],
  },
];

function embedder(files: Record<string, string>, faces: FontFace[] | Error = FACES) {
  const fetched: string[] = [];
  const fonts = new FontEmbedder({
    manifest: async () => {
      if (faces instanceof Error) throw faces;
      return { faces };
    },
    file: async (name) => {
      fetched.push(name);
      if (!(name in files)) throw new Error("missing");
      return new TextEncoder().encode(files[name]).buffer;
    },
  });
  return { fonts, fetched };
}

const ALL_FILES = {
  "space-grotesk.woff2": "SG",
  "noto-sans-sc/001.woff2": "N1",
  "noto-sans-sc/002.woff2": "N2",
  "lxgw-wenkai/001.woff2": "WK",
};
const families = (css: string) => [...css.matchAll(/font-family:"([^"]+)"/g)].map(([, name]) => name);

describe("slide fonts", () => {
  test("a Chinese slide that names no face gets the fallback shards that hold its characters", async () => {
    const { fonts, fetched } = embedder(ALL_FILES);
    const css = await fonts.css('<svg><text font-family="sans-serif">一</text></svg>');
    expect(families(css)).toEqual(["Space Grotesk", "Noto Sans SC"]);
    expect(fetched).toEqual(["space-grotesk.woff2", "noto-sans-sc/001.woff2"]);
    expect(css).toContain(`src:url(data:font/woff2;base64,${btoa("N1")}) format("woff2")`);
    expect(css).toContain("unicode-range:U+4e00-4fff");
    expect(css.split("\n")).toHaveLength(2);
  });

  test("a face named by an alias is emitted under the alias and the family, and no fallback is added", async () => {
    const { fonts } = embedder(ALL_FILES);
    const css = await fonts.css('<svg><text font-family="霞鹜文楷">中文</text></svg>');
    expect(families(css)).toEqual(["Space Grotesk", "LXGW WenKai Screen", "霞鹜文楷"]);
    expect(css).toContain("font-weight:500");
  });

  test("the manifest and each file are fetched once; a failed file is left out", async () => {
    const { fonts, fetched } = embedder({ "space-grotesk.woff2": "SG" });
    const first = await fonts.css("<svg><text>一</text></svg>");
    await fonts.css("<svg><text>一丁</text></svg>");
    expect(families(first)).toEqual(["Space Grotesk"]);
    expect(fetched).toEqual(["space-grotesk.woff2", "noto-sans-sc/001.woff2"]);
  });

  test("without a manifest only the three Latin faces are asked for", async () => {
    const { fonts, fetched } = embedder(ALL_FILES, new Error("offline"));
    await fonts.css("<svg><text>一</text></svg>");
    expect(fetched).toEqual(["space-grotesk.woff2", "instrument-serif.woff2", "instrument-serif-italic.woff2"]);
  });

  test.each([
    ["font-family: kaiti sc;", "Kaiti SC", true],
    ["font-family: kaiti scx;", "Kaiti SC", false],
    ["font-family:'my-kaiti sc'", "Kaiti SC", false],
    ["字体霞鹜文楷屏幕", "霞鹜文楷", true],
  ])("in %j the name %j is %s", (text, name, found) => {
    expect(mentions(text.toLowerCase(), name)).toBe(found);
  });

  test("only visible text counts, with entities decoded", () => {
    const markup = '<svg><style>.a{content:"Z"}</style><text>A&amp;&#x42;&#67;&bogus;</text></svg>';
    expect(textCodePoints(markup).map((code) => String.fromCodePoint(code))).toEqual(["&", "A", "B", "C"]);
    expect(textCodePoints("<text>中</text>")).toContain("，".codePointAt(0));
  });
});

describe("deck files", () => {
  test("pages are the numbered SVG files less drafts and hidden ones, in number order", () => {
    const names = ["slide_10.svg", "slide_02.svg", "_draft.svg", "slide_05.svg", "notes.md", "slide_1.svg"];
    const hidden = hiddenSlides('{"hiddenSlides":["svg_output/slide_05.svg", 3]}');
    expect(deckPages(names, hidden)).toEqual([
      "svg_output/slide_1.svg",
      "svg_output/slide_02.svg",
      "svg_output/slide_10.svg",
    ]);
    expect(hiddenSlides("not json")).toEqual([]);
  });

  test("notes sections are found by file name or by number", () => {
    const notes = "前言不算\n## slide_02 方法\n第二页\n\n## 1 开场\n第一页\r\n## 9 不存在\n丢弃";
    expect(notesByPage(notes, ["slide_01", "slide_02", "slide_03"])).toEqual(["第一页", "第二页", ""]);
  });
});

describe("slide documents", () => {
  test("the drawable markup keeps no script, handler, foreign object or script link", () => {
    const markup =
      '<?xml version="1.0"?><svg onload="x()"><script>alert(1)</script><foreignObject><p/></foreignObject>' +
      '<a href="javascript:alert(2)"><rect onclick="y()"/></a></svg>';
    expect(drawableSvg(markup)).toBe('<svg><a href="#"><rect/></a></svg>');
  });

  test.each([
    ['<svg viewBox="0 0 1920 1080" width="100%">', { width: 1920, height: 1080 }],
    ['<svg width="800" height="600">', { width: 800, height: 600 }],
    ["<svg>", { width: 1280, height: 720 }],
  ])("%s is %j", (root, size) => expect(slideSize(`${root}</svg>`)).toEqual(size));

  test("the presentation lets only its own script run", async () => {
    const html = await presentationHtml(
      "<T>",
      [{ markup: '<svg width="1280" height="720"><script>x</script></svg>' }],
      "",
    );
    const policy = /content="([^"]+)"/.exec(html)![1]!;
    expect(policy).toMatch(/script-src 'sha256-[A-Za-z0-9+/]+=*'$/);
    expect(html).not.toContain("<script>x");
    expect(html).toContain("<title>&lt;T&gt;</title>");
  });
});

describe("pictures", () => {
  test.each([
    ["../images/fig.png", "svg_output/slide_01.svg", "images/fig.png"],
    ["./a.png", "svg_output/slide_01.svg", "svg_output/a.png"],
    ["../../secret.png", "svg_output/slide_01.svg", null],
    ["https://example.org/a.png", "svg_output/slide_01.svg", null],
    ["data:image/png;base64,AA", "svg_output/slide_01.svg", null],
  ])("%s from %s is %s", (reference, slide, path) => expect(resolvePicture(reference, slide)).toBe(path));

  test("local pictures become data addresses, others stay", () => {
    const markup = "<svg><image href=\"../images/a.png\"/><image xlink:href='../images/b.png'/></svg>";
    expect(picturePaths(markup, "svg_output/s.svg")).toEqual(["images/a.png", "images/b.png"]);
    const urls = new Map([["images/a.png", "data:image/png;base64,QQ"]]);
    expect(inlinePictures(markup, "svg_output/s.svg", urls)).toBe(
      "<svg><image href=\"data:image/png;base64,QQ\"/><image xlink:href='../images/b.png'/></svg>",
    );
  });
});

test("pins with a wish become one request, page by page", () => {
  const pin = (number: number, y: number, comment: string) => ({
    id: `${number}${y}`,
    path: `svg_output/slide_0${number}.svg`,
    number,
    x: 10.4,
    y,
    comment,
  });
  const request = revisionRequest([pin(3, 5, "换成柱状图"), pin(1, 9, " "), pin(1, 2, "标题太长 ")]);
  expect(request.split("\n").slice(1)).toEqual([
    "1. 第 1 页（svg_output/slide_01.svg）坐标 (10, 2) 附近：标题太长",
    "2. 第 3 页（svg_output/slide_03.svg）坐标 (10, 5) 附近：换成柱状图",
  ]);
});

test.each([
  [
    { eventType: "completed", summary: "", message: "好了", outputPath: "a.pptx" },
    { type: "completed", summary: "好了", outputPath: "a.pptx" },
  ],
  [
    { eventType: "blocked", message: "有阻塞" },
    { type: "status", message: "有阻塞" },
  ],
  [
    { eventType: "error", message: "坏了" },
    { type: "error", message: "坏了" },
  ],
])("engine report %j reads as %j", (event, expected) => {
  const progress = slideProgressOf({ kind: "other", workspaceDir: "/w", ...event }, 7);
  expect(progress).toEqual({
    callId: "native-7",
    workspaceDir: "/w",
    deckDir: ".",
    kind: "ppt_render_slides",
    ...expected,
  });
});

test("the build's manifest numbers each face's shards without gaps and keeps their ranges ascending", async () => {
  const { slideFonts } = await import("../../../../build/slideFonts");
  const { manifest, files } = slideFonts();
  expect(manifest.faces.map(({ id }) => id)).toEqual([
    "space-grotesk",
    "instrument-serif",
    "instrument-serif-italic",
    "noto-sans-sc",
    "noto-serif-sc",
    "lxgw-wenkai",
    "zcool-xiaowei",
  ]);
  expect(files.map(({ name }) => name)).toEqual(manifest.faces.flatMap(({ shards }) => shards.map(({ file }) => file)));
  const noto = manifest.faces.find(({ id }) => id === "noto-sans-sc")!;
  expect(noto.shards.map(({ file }) => file).at(-1)).toBe(
    `noto-sans-sc/${String(noto.shards.length).padStart(3, "0")}.woff2`,
  );
  for (const { ranges } of noto.shards) {
    ranges.forEach(([from, to], index) =>
      expect(from <= to && (index === 0 || from > ranges[index - 1]![1] + 1)).toBe(true),
    );
  }
  expect(manifest.faces.find(({ id }) => id === "lxgw-wenkai")!.shards).toEqual([
    { file: "lxgw-wenkai.woff2", ranges: [], unicodeRangeCss: "" },
  ]);
});

test("a paper project opened for slides moves to the front once, and the research project's deck is the fallback", async () => {
  const { activeSlideProject, closeSlideProject, rememberSlideProject, takeGeneration, useSlideProjects } =
    await import("@/app/state/slideProjects");
  const paper = (folder: string, owner = "p1") => ({
    workspace_dir: folder,
    main_file: "main.tex",
    researchProjectId: owner,
  });
  rememberSlideProject(paper("/a"), false);
  rememberSlideProject(paper("/b"), true);
  rememberSlideProject(paper("/a"), false);
  expect(useSlideProjects.getState().projects.map(({ workspace_dir }) => workspace_dir)).toEqual(["/a", "/b"]);
  expect(takeGeneration("/b")).toBe(false);
  rememberSlideProject(paper("/b"), true);
  expect([takeGeneration("/b"), takeGeneration("/b")]).toEqual([true, false]);
  expect(activeSlideProject("p2")).toBeNull();
  closeSlideProject();
  expect(activeSlideProject("p1")).toBeNull();
  expect(activeSlideProject("p1", "/a")?.workspace_dir).toBe("/a");
});

test("snapshot folders are named by their moment and listed newest first", async () => {
  const { snapshotName, snapshotsOf } = await import("./history");
  const name = snapshotName(new Date(2026, 11, 28, 23, 4, 5), "批注 修改/前");
  expect(name).toBe("20261228-230405-批注_修改_前");
  const listed = snapshotsOf(["notes", "20261228-230405-a", name, "20261229-000000-b"]);
  expect(listed.map(({ reason }) => reason)).toEqual(["b", "批注_修改_前", "a"]);
  expect(listed[0]!.time).toBe("2026-12-29 00:00:00");
});
