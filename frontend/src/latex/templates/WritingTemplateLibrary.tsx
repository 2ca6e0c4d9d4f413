// Choosing a LaTeX template: from the library, by category and search, or as a ZIP file of the user's.

import { ArrowUpRight, FileArchive, SearchX } from "lucide-react";
import { useEffect, useState } from "react";
import { baseName } from "@/lib/paths";
import { pickFile } from "@/native/plugins";
import { listCachedTemplates } from "@/native/templates";
import { Badge, Button, cx, EmptyState, reportError, SearchInput, SegmentedControl } from "@/ui";
import { findTemplates, isUsable, TEMPLATE_CATEGORIES, type LatexTemplate } from "./catalogue";

interface WritingTemplateLibraryProps {
  onChoose: (template: LatexTemplate) => void;
  /** The id of the template to mark. */
  chosen?: string;
  className?: string;
}

const ALL = "全部";
const CATEGORY_OPTIONS = [ALL, ...TEMPLATE_CATEGORIES].map((value) => ({ value, label: value }));
const CARD = "flex h-full w-full flex-col gap-0.5 rounded-lg border px-3 py-2.5 text-left transition-colors";

async function pickArchive(): Promise<LatexTemplate | null> {
  const zipPath = await pickFile({ title: "选择 LaTeX 模板包", filters: [{ name: "ZIP", extensions: ["zip"] }] });
  return zipPath ? { id: zipPath, title: baseName(zipPath), category: "起稿", source: "本地文件", zipPath } : null;
}

export function WritingTemplateLibrary({ onChoose, chosen, className }: WritingTemplateLibraryProps) {
  const [query, setQuery] = useState("");
  const [category, setCategory] = useState(ALL);
  const [cached, setCached] = useState<string[]>([]);
  // Not knowing what is cached only means that a badge says "需下载".
  useEffect(() => void listCachedTemplates().then(setCached, () => {}), []);
  const templates = findTemplates(query, category === ALL ? null : category);

  const chooseArchive = () =>
    pickArchive().then(
      (template) => template && onChoose(template),
      (error) => reportError("选择模板包失败", error),
    );

  return (
    <div className={cx("flex min-h-0 flex-col gap-3", className)}>
      <div className="flex items-center gap-2">
        <SegmentedControl label="模板分类" value={category} onChange={setCategory} options={CATEGORY_OPTIONS} />
        <SearchInput
          value={query}
          onChange={setQuery}
          placeholder="搜索期刊、会议或学校"
          className="ml-auto max-w-56"
        />
        <Button icon={FileArchive} onClick={chooseArchive}>
          导入 ZIP
        </Button>
      </div>
      {templates.length === 0 && (
        <EmptyState icon={SearchX} title="没有匹配的模板" description="可以从出版方下载模板包，再用「导入 ZIP」。" />
      )}
      <ul aria-label="模板" className="grid grid-cols-[repeat(auto-fill,minmax(15.5rem,1fr))] gap-2 overflow-y-auto">
        {templates.map((template) => (
          <li key={template.id} title={template.description}>
            {isUsable(template) ? (
              <button
                type="button"
                aria-pressed={chosen === undefined ? undefined : template.id === chosen}
                onClick={() => onChoose(template)}
                className={cx(CARD, template.id === chosen ? "border-accent bg-accent-soft" : "hover:bg-hover")}
              >
                <CardText template={template} needsDownload={!!template.download && !cached.includes(template.id)} />
              </button>
            ) : (
              <a href={template.url} className={cx(CARD, "border-dashed text-muted hover:bg-hover")}>
                <CardText template={template} needsDownload={false} />
              </a>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}

function CardText({ template, needsDownload }: { template: LatexTemplate; needsDownload: boolean }) {
  const { title, source, version, content, description } = template;
  return (
    <>
      <span className="flex-1 font-medium">{title}</span>
      <span className="flex w-full items-center gap-2 text-xs text-faint">
        <span className="flex-1 truncate">{content ? description : [source, version].filter(Boolean).join(" · ")}</span>
        {needsDownload && <Badge tone="warning">需下载</Badge>}
        {!isUsable(template) && <Badge icon={ArrowUpRight}>前往官网</Badge>}
      </span>
    </>
  );
}
