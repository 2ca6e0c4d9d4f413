// Pictures and PDFs of a workspace. They are read through the workspace rather than the open project, which another
// stage may have moved. Give each file its own `key`.

import { useEffect, useMemo, useState } from "react";
import { bytesOf } from "@/lib/dataUrl";
import { errorText } from "@/lib/errors";
import { readWorkspaceDataUrl } from "@/native/workspace";
import { PdfViewer, type PdfViewerProps } from "@/pdf";
import { ErrorState, LoadingState } from "@/ui";

interface FileProps {
  dir: string;
  path: string;
  /** The file is read again when this changes; the old content stays until then. */
  stamp?: number | null;
}

function useDataUrl({ dir, path, stamp }: FileProps): { url?: string; error?: string } {
  const [content, setContent] = useState({});
  useEffect(() => {
    let wanted = true;
    readWorkspaceDataUrl(dir, path).then(
      (url) => wanted && setContent({ url }),
      (error: unknown) => wanted && setContent({ error: errorText(error) }),
    );
    return () => {
      wanted = false;
    };
  }, [dir, path, stamp]);
  return content;
}

export function ImagePreview(file: FileProps) {
  const { url, error } = useDataUrl(file);
  if (error) return <ErrorState title="无法读取图片" message={error} />;
  return (
    <span className="flex min-h-0 flex-1 items-center justify-center p-3">
      {url && <img src={url} alt={file.path} className="max-h-full max-w-full rounded-sm bg-white object-contain" />}
    </span>
  );
}

export function PdfPreview({ dir, path, stamp, ...viewer }: FileProps & Omit<PdfViewerProps, "source">) {
  const { url, error } = useDataUrl({ dir, path, stamp });
  const bytes = useMemo(() => url && bytesOf(url), [url]);
  if (error) return <ErrorState title="无法读取 PDF" message={error} />;
  return bytes ? <PdfViewer source={bytes} {...viewer} /> : <LoadingState label="正在加载 PDF…" />;
}
