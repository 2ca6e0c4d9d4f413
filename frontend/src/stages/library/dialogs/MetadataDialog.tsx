import { Globe } from "lucide-react";
import { useState } from "react";
import { errorText } from "@/lib/errors";
import type { LibraryPaper, PaperMetaUpdate } from "@/native/library";
import { Banner, Button, Dialog, Field, Input, Textarea, toast } from "@/ui";
import { bestIdentifier, filledFields, lookUp, saveMeta } from "../actions/metadata";
import { nonBlankLines } from "../model/references";
import { hideDialog } from "../view";
import { FormButtons } from "./FormButtons";

/** `span` counts the form's six columns. */
const FIELDS = [
  { key: "title", label: "标题", span: 6 },
  { key: "authors", label: "作者（每行一位）", span: 6, rows: 3 },
  { key: "venue", label: "发表载体", span: 4 },
  { key: "publisher", label: "出版者", span: 2 },
  { key: "year", label: "年份", span: 1 },
  { key: "volume", label: "卷", span: 1 },
  { key: "issue", label: "期", span: 1 },
  { key: "pages", label: "页码", span: 1 },
  { key: "entryType", label: "BibTeX 类型", span: 1 },
  { key: "citationCount", label: "被引", span: 1 },
  { key: "doi", label: "DOI", span: 2 },
  { key: "arxivId", label: "arXiv 编号", span: 2 },
  { key: "sourceUrl", label: "链接", span: 2 },
  { key: "abstractText", label: "摘要", span: 6, rows: 5 },
] as const;

type Form = Record<(typeof FIELDS)[number]["key"], string>;

function formOf(fields: PaperMetaUpdate): Form {
  const texts = FIELDS.map(({ key }) => [
    key,
    key === "authors" ? fields.authors?.join("\n") : fields[key]?.toString(),
  ]);
  return Object.fromEntries(texts.map(([key, text]) => [key, text ?? ""])) as Form;
}

function updateOf({ authors, year, citationCount, ...texts }: Form): PaperMetaUpdate {
  return {
    ...texts,
    authors: nonBlankLines(authors),
    year: year.trim() ? Number(year) : null,
    clearYear: !year.trim(),
    citationCount: Number(citationCount),
  };
}

function problemsOf({ title, year, citationCount }: Form): Partial<Form> {
  return {
    ...(!title.trim() && { title: "标题不能为空" }),
    ...(!/^\d{0,4}$/.test(year.trim()) && { year: "应为年份" }),
    ...(!/^\d{0,9}$/.test(citationCount.trim()) && { citationCount: "应为整数" }),
  };
}

export function MetadataDialog({ paper }: { paper: LibraryPaper }) {
  const [form, setForm] = useState(() => formOf(filledFields(paper)));
  const [busy, setBusy] = useState<"lookUp" | "save" | null>(null);
  const [notice, setNotice] = useState<{ tone: "success" | "danger"; text: string } | null>(null);
  const problems = problemsOf(form);

  async function attempt(kind: NonNullable<typeof busy>, failure: string, work: () => Promise<void>) {
    setBusy(kind);
    await work().catch((error: unknown) => setNotice({ tone: "danger", text: `${failure}: ${errorText(error)}` }));
    setBusy(null);
  }

  async function complete() {
    const found = await lookUp(bestIdentifier({ doi: form.doi, arxiv_id: form.arxivId, title: form.title }));
    const filled = Object.entries(formOf(filledFields(found))).filter(([, text]) => text);
    setForm((typed) => ({ ...typed, ...Object.fromEntries(filled) }));
    setNotice({ tone: "success", text: `已按 ${found.source} 的记录填入，请核对后保存。` });
  }

  async function save() {
    await saveMeta(paper.id, updateOf(form));
    hideDialog();
    toast.success("题录已保存");
  }

  return (
    <Dialog
      title="编辑题录"
      size="lg"
      onClose={hideDialog}
      onSubmit={() => attempt("save", "保存失败", save)}
      footer={
        <>
          <Button
            icon={Globe}
            className="mr-auto"
            busy={busy === "lookUp"}
            onClick={() => attempt("lookUp", "联网补全失败", complete)}
          >
            联网补全
          </Button>
          <FormButtons busy={busy === "save"} disabled={Object.keys(problems).length > 0}>
            保存
          </FormButtons>
        </>
      }
    >
      {notice && (
        <Banner tone={notice.tone} className="mb-3">
          {notice.text}
        </Banner>
      )}
      <div className="grid grid-cols-6 gap-3">
        {FIELDS.map((field) => {
          const { key, label, span } = field;
          const control = {
            value: form[key],
            onChange: (event: { target: { value: string } }) => setForm({ ...form, [key]: event.target.value }),
            "aria-invalid": key in problems,
          };
          return (
            <div key={key} style={{ gridColumn: `span ${span}` }}>
              <Field label={label} error={problems[key]}>
                {"rows" in field ? <Textarea rows={field.rows} {...control} /> : <Input {...control} />}
              </Field>
            </div>
          );
        })}
      </div>
    </Dialog>
  );
}
