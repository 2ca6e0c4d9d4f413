// A short manuscript with three grammar slips, and the polish that a scripted model gives it, for the review stage.
export const PARAGRAPHS = [
  "We propose a sparse attention method that reach 95.3% accuracy on the benchmark.",
  "The method run in linear time with respect to the sequence length.",
  "Our experiments covers three public datasets and two baselines.",
];

export const POLISHED = [
  { id: "P1", revised: PARAGRAPHS[0].replace("reach", "reaches"), reason: "主谓一致" },
  { id: "P2", revised: PARAGRAPHS[1].replace("run", "runs"), reason: "主谓一致" },
  { id: "P3", revised: PARAGRAPHS[2].replace("covers", "cover"), reason: "主谓一致" },
];
