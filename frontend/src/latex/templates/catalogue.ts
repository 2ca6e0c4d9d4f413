// The LaTeX templates on offer: our own three starting points, then the entries of the catalogue that the core reads too.

import type { TemplateSource } from "@/native/templates";
import catalogue from "../../../../resources/templates/catalogue.json";
import article from "./article.tex?raw";
import chineseArticle from "./chinese-article.tex?raw";
import talk from "./talk.tex?raw";

export interface LatexTemplate {
  id: string;
  title: string;
  category: string;
  /** Its publisher or maintainer. */
  source: string;
  /** The publisher's page for it. */
  url?: string;
  version?: string;
  description?: string;
  keywords?: string;
  compiler?: string;
  /** The whole text of a starting point of our own. */
  content?: string;
  bundledAsset?: string;
  download?: string;
  /** Set for an archive that the user picked. */
  zipPath?: string;
}

export const TEMPLATE_CATEGORIES = ["起稿", "期刊", "会议", "学位论文"];

const starter = (id: string, title: string, description: string, keywords: string, content: string): LatexTemplate => ({
  id,
  title,
  category: "起稿",
  source: "Velmora Zelmar",
  description,
  keywords,
  content,
});

export const STARTERS = [
  starter("article", "英文论文", "单栏 article，含摘要、章节与公式", "article english paper", article),
  starter("chinese-article", "中文论文", "ctexart，自动使用 XeLaTeX 编译", "ctex chinese", chineseArticle),
  starter("beamer", "Beamer 报告", "16:9 学术报告幻灯片", "beamer talk slides 答辩", talk),
];

const BUILTIN_LATEX_LIBRARY: LatexTemplate[] = [...STARTERS, ...catalogue.filter((entry) => entry.format === "latex")];

/** False for an entry that only points to its publisher's page. */
export const isUsable = (template: LatexTemplate) =>
  Boolean(template.content ?? template.bundledAsset ?? template.download ?? template.zipPath);

/** What the core is to unpack for a template without `content`. */
export const packageOf = ({ id, zipPath }: LatexTemplate): TemplateSource => (zipPath ? { zipPath } : { id });

/** Those that can be used come first. */
export function findTemplates(query: string, category: string | null): LatexTemplate[] {
  const words = query.toLowerCase().split(/\s+/);
  const matches = BUILTIN_LATEX_LIBRARY.filter((template) => {
    const text = [template.title, template.source, template.keywords, template.id].join(" ").toLowerCase();
    return (!category || template.category === category) && words.every((word) => text.includes(word));
  });
  return matches.sort((a, b) => Number(isUsable(b)) - Number(isUsable(a)));
}
