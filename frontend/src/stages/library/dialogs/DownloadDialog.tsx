import { Download, FileQuestion, Paperclip } from "lucide-react";
import { useCallback, useEffect } from "react";
import { useLoad } from "@/lib/useLoad";
import type { LibraryPaper } from "@/native/library";
import type { FulltextCandidate } from "@/native/literature";
import { Badge, Banner, Button, Dialog, EmptyState, ErrorState, LoadingState } from "@/ui";
import {
  downloadPdfs,
  findPdfCandidates,
  NO_OPEN_PDF,
  NO_SERVICE_REACHED,
  pickAndAttachPdf,
} from "../actions/fulltext";
import { hideDialog } from "../view";

function download(paper: LibraryPaper, candidates: FulltextCandidate[]) {
  hideDialog();
  void downloadPdfs([paper], candidates);
}

/** Looks for a paper's open PDFs. A single one is fetched at once; among several the user chooses. */
export function DownloadDialog({ paper }: { paper: LibraryPaper }) {
  const { value, error, retry } = useLoad(useCallback(() => findPdfCandidates(paper), [paper]));
  const candidates = value?.candidates;
  // Without an answer from any service nothing is known about an open copy, so none is said to be missing.
  const unreached = candidates?.length === 0 && value?.notices.includes(NO_SERVICE_REACHED);

  useEffect(() => void (candidates?.length === 1 && download(paper, candidates)), [paper, candidates]);

  function attachInstead() {
    hideDialog();
    void pickAndAttachPdf(paper);
  }

  return (
    <Dialog
      title="下载开放获取 PDF"
      description={paper.title}
      onClose={hideDialog}
      footer={
        <>
          <Button icon={Paperclip} onClick={attachInstead}>
            关联本地 PDF
          </Button>
          <Button variant="primary" disabled={!candidates?.length} onClick={() => download(paper, candidates ?? [])}>
            依次尝试全部来源
          </Button>
        </>
      }
    >
      <div className="space-y-2">
        {error ? (
          <ErrorState title="查找全文失败" message={error} onRetry={retry} />
        ) : unreached ? (
          <ErrorState title={NO_SERVICE_REACHED} message="请检查网络或代理设置后重试。" onRetry={retry} />
        ) : !candidates ? (
          <LoadingState label="正在查找开放获取的全文…" />
        ) : candidates.length === 0 ? (
          <EmptyState icon={FileQuestion} title={NO_OPEN_PDF} description="可以自行下载后再关联到这篇文献。" />
        ) : (
          candidates.map((candidate) => (
            <Candidate key={candidate.url} candidate={candidate} onChoose={() => download(paper, [candidate])} />
          ))
        )}
        {value?.notices
          .filter((notice) => notice !== NO_SERVICE_REACHED)
          .map((notice) => (
            <Banner key={notice} tone="warning">
              {notice}
            </Banner>
          ))}
      </div>
    </Dialog>
  );
}

function Candidate({ candidate, onChoose }: { candidate: FulltextCandidate; onChoose: () => void }) {
  const { source, file_name, url, size_bytes } = candidate;
  return (
    <div className="flex items-center gap-3 rounded-lg border px-3 py-2">
      <div className="min-w-0 flex-1">
        <p className="flex items-center gap-2">
          <Badge tone="accent">{source}</Badge>
          <span className="truncate">{file_name}</span>
          {size_bytes !== null && (
            <span className="shrink-0 text-xs text-faint">{(size_bytes / 2 ** 20).toFixed(1)} MB</span>
          )}
        </p>
        <p className="truncate text-xs text-faint">{url}</p>
      </div>
      <Button size="sm" icon={Download} onClick={onChoose}>
        下载
      </Button>
    </div>
  );
}
