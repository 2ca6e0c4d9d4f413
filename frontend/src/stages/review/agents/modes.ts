// The polish modes: what each asks of the model, and how the cards label it.

export type PolishModeId = "sci_native" | "zh_to_en" | "zh_zelmar" | "grant_proposal" | "de_ai" | "concise";

export interface PolishMode {
  id: PolishModeId;
  label: string;
  badge: string;
  instruction: string;
}

export const POLISH_MODES: PolishMode[] = [
  {
    id: "sci_native",
    label: "SCI 母语润色",
    badge: "SCI Native",
    instruction:
      "Rewrite into crisp, publication-grade native English in the tone of Nature, IEEE or ACL papers. Fix grammar, hedging precision, collocations and sentence rhythm without altering scientific facts or numbers.",
  },
  {
    id: "zh_to_en",
    label: "中译英学术重构",
    badge: "ZH → EN",
    instruction:
      "Translate and restructure the Chinese research text into idiomatic, formal English for top-tier international journals and conferences. Preserve all formulas, citations and numerical claims.",
  },
  {
    id: "zh_zelmar",
    label: "中文核心/学位论文严谨化",
    badge: "中文核心",
    instruction:
      "将文本润色为符合中国顶尖学术期刊（如计算机学报/软件学报/一级学报）及硕博学位论文规范的严谨中文学术表达，消除口语化、提升逻辑衔接与术语一致性。",
  },
  {
    id: "grant_proposal",
    label: "基金本子凝练拔高",
    badge: "基金/立项",
    instruction:
      "围绕科学问题凝练、研究痛点对比与创新价值凸显进行语言强化，适合国家自然科学基金/科研项目申报书写作风格，客观有力、不空泛。",
  },
  {
    id: "de_ai",
    label: "降 AI 痕迹（去套话）",
    badge: "Humanize",
    instruction:
      "Remove the stock phrases of language models in Chinese and English while keeping the text rigorous, concrete and human-written. For Chinese, remove filler such as '综上所述'、'值得注意的是'、'显而易见'、'不仅如此'、'总而言之'、'赋能'、'抓手'、'深度融合'、'显著提升'、'极大地促进了', mechanical 首先/其次/最后 parallelism and empty grand openings, and write domain-specific prose with varied sentence rhythm instead. For English, remove 'delve into', 'tapestry', 'in today's rapidly evolving' and overused 'crucially/notably/pivotal'. Never alter file paths, code identifiers, variable names, citations or numeric metrics.",
  },
  {
    id: "concise",
    label: "精简压缩字数",
    badge: "Concise",
    instruction:
      "Condense redundant phrasing by 20-35% to meet strict page/word limits while retaining every factual claim, file path, technical identifier, statistical figure, and citation.",
  },
];

export const polishMode = (id: string): PolishMode => POLISH_MODES.find((mode) => mode.id === id) ?? POLISH_MODES[0]!;
