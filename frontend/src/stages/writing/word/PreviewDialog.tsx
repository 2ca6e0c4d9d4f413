// The print preview: the document laid out by the office suite as a PDF, with or without its tracked changes. With no
// suite on this machine it shows the editor's own rendering instead, and says so.

import { useEffect, useState } from "react";
import { detectOfficeEngines, renderDocxPdf } from "@/native/office";
import { PdfViewer } from "@/pdf";
import { Banner, Dialog, ErrorState, LoadingState, Switch } from "@/ui";
import { bytesOfBase64, currentEditor, currentPackage, wholeDocument } from "./session";

type Preview = { pdf: Uint8Array; engine: string } | { html: string } | { failure: string };

async function render(includeMarkup: boolean): Promise<Preview> {
  await wholeDocument();
  const engines = await detectOfficeEngines().catch(() => ({ has_pdf_engine: false }));
  if (!engines.has_pdf_engine) return { html: currentEditor()?.getHTML() ?? "" };
  const proof = await renderDocxPdf(await currentPackage(), { includeMarkup });
  if (!proof.ok || !proof.pdf_base64) {
    return { failure: proof.error ?? "未检测到可用的本机 Word / WPS / LibreOffice 引擎" };
  }
  return { pdf: bytesOfBase64(proof.pdf_base64), engine: proof.engine_label ?? "" };
}

export function PreviewDialog({ onClose }: { onClose: () => void }) {
  const [includeMarkup, setIncludeMarkup] = useState(false);
  const [preview, setPreview] = useState<Preview | null>(null);
  useEffect(() => {
    let current = true;
    setPreview(null);
    render(includeMarkup).then(
      (next) => current && setPreview(next),
      (error: unknown) => current && setPreview({ failure: error instanceof Error ? error.message : String(error) }),
    );
    return () => void (current = false);
  }, [includeMarkup]);
  return (
    <Dialog
      title="打印预览"
      description={preview && "engine" in preview ? `由 ${preview.engine} 排版` : undefined}
      size="xl"
      onClose={onClose}
      bodyClassName="flex h-150 flex-col"
      footer={<Switch label="显示修订标记" checked={includeMarkup} onChange={setIncludeMarkup} />}
    >
      {!preview ? (
        <LoadingState label="正在排版 PDF 预览…" />
      ) : "failure" in preview ? (
        <ErrorState title="预览失败" message={preview.failure} />
      ) : "pdf" in preview ? (
        <PdfViewer source={preview.pdf} />
      ) : (
        <>
          <Banner tone="warning" flush>
            本机没有可用的 Office 排版引擎，以下是编辑器自身的 HTML 预览，分页与版式可能与 Word 不同。
          </Banner>
          <div className="word-desk min-h-0 flex-1 overflow-auto p-6">
            <div
              className="word-page mx-auto bg-white p-24 shadow-card"
              style={{ width: 794 }}
              dangerouslySetInnerHTML={{ __html: preview.html }}
            />
          </div>
        </>
      )}
    </Dialog>
  );
}
