// The review rubrics: each names its venue, its chair, the decisions the chair may take and its three reviewers.

export type RubricId = "sci_journal" | "zh_zelmar" | "nsfc_grant" | "project_proposal";

export interface Persona {
  name: string;
  role: string;
  focus: string;
}

export interface Rubric {
  id: RubricId;
  label: string;
  short: string;
  venue: string;
  chair: string;
  decisions: string[];
  fallbackDecision: string;
  reviewers: [Persona, Persona, Persona];
}

export const RUBRICS: Rubric[] = [
  {
    id: "sci_journal",
    label: "SCI 期刊 / 顶会",
    short: "SCI / 顶会",
    venue: "SCI Q1 / IEEE Transactions / CCF-A",
    chair: "Area Chair",
    decisions: ["Accept", "Minor Revision", "Major Revision", "Weak Reject", "Reject"],
    fallbackDecision: "Major Revision",
    reviewers: [
      {
        name: "Reviewer #1",
        role: "方法论与实验统计审稿人",
        focus:
          "Evaluate theoretical soundness, experimental controls, statistical rigor, ablations, baselines, and whether claims match reported tables/metrics.",
      },
      {
        name: "Reviewer #2",
        role: "创新性与文献覆盖审查员",
        focus:
          "Evaluate novelty, positioning against related work, citation fairness/accuracy, and missing key recent baselines.",
      },
      {
        name: "Reviewer #3",
        role: "结构规范与可复现性审查员",
        focus:
          "Evaluate reproducibility, hyperparameters, clarity, notation consistency, table/figure quality, and limitations.",
      },
    ],
  },
  {
    id: "zh_zelmar",
    label: "中文核心 / 学位盲审",
    short: "中文/盲审",
    venue: "中文一级学报 / 硕博学位论文盲审",
    chair: "评审组长",
    decisions: ["同意送审/录用", "小修后录用", "修改后复审", "建议大修", "暂缓通过"],
    fallbackDecision: "修改后复审",
    reviewers: [
      {
        name: "盲审专家 #1",
        role: "选题价值与理论深度评审",
        focus:
          "以中文一级学报/学位论文盲审标准，严格审查选题价值、核心科学问题是否明确、理论推导是否严谨、创新点是否名副其实。",
      },
      {
        name: "盲审专家 #2",
        role: "实验设计与数据支撑评审",
        focus: "审查数据集、对比基线、消融实验、统计显著性、图表数据一致性与工作量是否达到发表/授位要求。",
      },
      {
        name: "盲审专家 #3",
        role: "行文规范与结构逻辑评审",
        focus:
          "审查章节衔接、中文学术表达严谨度、术语与符号统一性、参考文献规范性（GB/T 7714）、是否存在 AI 套话或占位符。",
      },
    ],
  },
  {
    id: "nsfc_grant",
    label: "NSFC 基金本子",
    short: "基金本子",
    venue: "国家自然科学基金（面上 / 青年项目）",
    chair: "会评主审专家",
    decisions: ["优先资助 (A)", "建议资助 (B)", "修改完善后再报 (C)", "不建议资助 (D)"],
    fallbackDecision: "修改完善后再报 (C)",
    reviewers: [
      {
        name: "函评专家 #1",
        role: "立项依据与科学问题专家",
        focus:
          "参照国自然函评要点：检查真痛点 vs 伪需求、国内外进展述评是否直指瓶颈、凝练的「关键科学问题」是否具有可证伪性与基础科学深度，警惕简单「模型套用/机理缺失」。",
      },
      {
        name: "函评专家 #2",
        role: "研究内容与技术路线专家",
        focus:
          "检查「摘要 ↔ 科学问题 ↔ 研究内容 ↔ 研究目标 ↔ 特色创新」逻辑闭环，审查研究方案可行性、关键技术风险与备选方案。",
      },
      {
        name: "函评专家 #3",
        role: "研究基础与考核指标专家",
        focus:
          "检查前期工作支撑度、年度计划合理性、预期成果可量化性、预算表与研究内容一致性及形式规范（排查占位符与夸大表述）。",
      },
    ],
  },
  {
    id: "project_proposal",
    label: "揭榜挂帅 / 工程规划书",
    short: "规划/标书",
    venue: "揭榜挂帅 / 重大科技专项 / 评审版项目规划书",
    chair: "评审委员会主任",
    decisions: ["推荐立项", "补充材料后立项", "重大修改后复评", "暂不推荐"],
    fallbackDecision: "补充材料后立项",
    reviewers: [
      {
        name: "评审专家 #1",
        role: "需求价值与技术架构专家",
        focus:
          "审查项目定位、架构设计合理性、核心壁垒、与既有方案的量化对比，以及是否清晰区分「已证明能力」与「待验证目标」。",
      },
      {
        name: "评审专家 #2",
        role: "证据链与验收指标专家",
        focus: "严查证据可复核性、表格指标是否完整量化、里程碑验收口径是否清晰可执行、有无 [待填] 缺项或前后数字矛盾。",
      },
      {
        name: "评审专家 #3",
        role: "实施风险与商业化闭环专家",
        focus: "审查工程交付路径、硬件/外部依赖风险、进度排期现实性、商业化/转化落地可行性与资源预算匹配度。",
      },
    ],
  },
];

export const rubricOf = (id: string | undefined): Rubric => RUBRICS.find((rubric) => rubric.id === id) ?? RUBRICS[0]!;
