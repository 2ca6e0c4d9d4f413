import { useView } from "../view";
import { QuickAddDialog, ZoteroDialog } from "./AddDialogs";
import { CrossQuestionsDialog, MatrixDialog } from "./CompareDialogs";
import { OnlineSearchDialog, SnowballDialog } from "./DiscoverDialogs";
import { DownloadDialog } from "./DownloadDialog";
import { MetadataDialog } from "./MetadataDialog";

/** Whichever of the library's dialogs is open. */
export function Dialogs() {
  const dialog = useView((view) => view.dialog);
  switch (dialog?.kind) {
    case "quickAdd":
      return <QuickAddDialog />;
    case "zotero":
      return <ZoteroDialog />;
    case "onlineSearch":
      return <OnlineSearchDialog />;
    case "snowball":
      return <SnowballDialog papers={dialog.papers} />;
    case "metadata":
      return <MetadataDialog paper={dialog.paper} />;
    case "download":
      return <DownloadDialog paper={dialog.paper} />;
    case "matrix":
      return <MatrixDialog papers={dialog.papers} />;
    case "crossQuestions":
      return <CrossQuestionsDialog papers={dialog.papers} />;
    case undefined:
      return null;
  }
}
