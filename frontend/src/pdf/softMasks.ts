// pdf.js applies a luminosity mask by setting a canvas filter and then drawing the mask. WebKit's canvas has no
// filters, so what is masked, such as the shadow of a Beamer block, would come out as a solid box over the text.

/** A copy of the mask that is as opaque as the mask is bright. */
function luminosityAsAlpha(mask: CanvasImageSource, x: number, y: number, width: number, height: number) {
  const canvas = Object.assign(document.createElement("canvas"), { width, height });
  const context = canvas.getContext("2d", { willReadFrequently: true })!;
  context.drawImage(mask, -x, -y);
  const image = context.getImageData(0, 0, width, height);
  const { data } = image;
  for (let red = 0; red < data.length; red += 4) {
    data[red + 3] = ((0.3 * data[red]! + 0.59 * data[red + 1]! + 0.11 * data[red + 2]!) * data[red + 3]!) / 255;
  }
  context.putImageData(image, 0, 0);
  return canvas;
}

type MaskPlace = [x: number, y: number, width: number, height: number, left: number, top: number];

function filterNextDrawing(context: CanvasRenderingContext2D) {
  function drawMask(mask: CanvasImageSource, ...[x, y, width, height, left, top]: MaskPlace) {
    Reflect.deleteProperty(context, "drawImage");
    if (width >= 1 && height >= 1) context.drawImage(luminosityAsAlpha(mask, x, y, width, height), left, top);
  }
  Object.assign(context, { drawImage: drawMask });
}

export function supplyLuminosityMasks(drawingDocument: Document) {
  const { prototype } = drawingDocument.defaultView!.CanvasRenderingContext2D;
  if (Reflect.has(prototype, "filter")) return;
  Object.defineProperty(prototype, "filter", {
    get: () => "none",
    set(this: CanvasRenderingContext2D, filter: string) {
      if (filter.includes("luminosity")) filterNextDrawing(this);
    },
  });
}
