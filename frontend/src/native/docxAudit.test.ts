import { expect, test } from "vitest";
import { withoutPictureData } from "./docxAudit";

test("the audit is sent the tree without its pictures' data and with everything else", () => {
  const picture = { type: "image", attrs: { src: "data:image/png;base64,AAAA", alt: "图" } };
  const tree = {
    type: "doc",
    content: [
      { type: "paragraph", attrs: { blockRole: "caption" }, content: [picture, { type: "text", text: "图1" }] },
    ],
  };
  expect(withoutPictureData(tree)).toEqual({
    type: "doc",
    content: [
      {
        type: "paragraph",
        attrs: { blockRole: "caption" },
        content: [{ type: "image", attrs: { alt: "图" } }, tree.content[0]!.content[1]],
      },
    ],
  });
  expect(picture.attrs.src).toBe("data:image/png;base64,AAAA");
});
