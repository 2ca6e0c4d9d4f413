import { strFromU8, unzipSync } from "fflate";
import { expect, test } from "vitest";
import { extractStructuredParagraphsFromText } from "./agents/manuscript";
import { runPolishAgentStreaming } from "./agents/polish";
import { scriptedRun } from "./agents/testing";
import { buildLossyPolishedDocx } from "./lossyDocx";

const TEXT = "# Method & Results\n\nThe method run fast <here>.\n\nIt scale well.\n\nUntouched line.";

/** The body's text as Word shows it after accepting, or rejecting, every change. */
function textAfter(xml: string, decision: "accept" | "reject") {
  const drop = decision === "accept" ? /<w:del [^>]*>.*?<\/w:del>/g : /<w:ins [^>]*>.*?<\/w:ins>/g;
  const kept = decision === "accept" ? /<w:t [^>]*>(.*?)<\/w:t>/g : /<w:(?:t|delText) [^>]*>(.*?)<\/w:(?:t|delText)>/g;
  return [...xml.matchAll(/<w:p>.*?<\/w:p>/g)].map(([paragraph]) =>
    [...paragraph.replace(drop, "").matchAll(kept)].map((match) => match[1]).join(""),
  );
}

test("pasted text becomes a Word file whose changes accept to the polish and reject to the original", async () => {
  const { paragraphs } = extractStructuredParagraphsFromText(TEXT);
  const { run } = scriptedRun(() =>
    JSON.stringify({
      items: [
        { id: "P1", unchanged: true },
        { id: "P2", revised: "The method runs fast <here>." },
        { id: "P3", revised: "It scales well." },
        { id: "P4", unchanged: true },
      ],
    }),
  );
  const { cards } = await runPolishAgentStreaming(run, { sourceText: TEXT, mode: "sci_native" });
  cards[1]!.status = "accepted";
  const files = unzipSync(buildLossyPolishedDocx(paragraphs, cards, "track_changes"));
  expect(Object.keys(files).sort()).toEqual(
    [
      "[Content_Types].xml",
      "_rels/.rels",
      "word/_rels/document.xml.rels",
      "word/document.xml",
      "word/styles.xml",
    ].sort(),
  );
  const xml = strFromU8(files["word/document.xml"]!);
  expect(xml).toContain('<w:pgSz w:w="11906" w:h="16838"/>');
  expect(xml).toContain('<w:pStyle w:val="Heading1"/>');
  expect(textAfter(xml, "reject")).toEqual([
    "Method &amp; Results",
    "The method run fast &lt;here&gt;.",
    "It scale well.",
    "Untouched line.",
  ]);
  expect(textAfter(xml, "accept")).toEqual([
    "Method &amp; Results",
    "The method runs fast &lt;here&gt;.",
    "It scale well.",
    "Untouched line.",
  ]);
  expect(xml.match(/w:id="(\d+)"/g)).toEqual(['w:id="1"', 'w:id="2"']);

  const clean = strFromU8(
    unzipSync(buildLossyPolishedDocx(paragraphs, cards, "clean", "accept"))["word/document.xml"]!,
  );
  expect(clean).not.toContain("<w:ins");
  expect(textAfter(clean, "accept").slice(1, 3)).toEqual(["The method runs fast &lt;here&gt;.", "It scales well."]);
});
