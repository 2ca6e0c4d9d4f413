/*
 * Keeps the fixed table of domain packs and answers questions about them from what is on disk.
 * Look-ups hand out pointers and spans into the table itself, while the status list joins each
 * table entry with the install record and interpreter found in the folder that bears its id. The
 * record reader and path helpers serve the installer too, so that both sides judge a pack by the
 * same files. The searches for uv and Python gather candidate paths in order of preference and
 * take the first that exists. Nothing here creates, changes or removes a file.
 */
#include "commands/packs/catalogue.h"

#include "base/environment.h"
#include "base/files.h"
#include "base/text.h"
#include "platform/folders.h"
#include "shell/resources.h"

namespace orvanta::packs {
namespace {

// An id is also the name of the pack's folder and of its guide, so changing one loses sight of
// environments already installed under the old name. Ids must stay in lower case, because the
// installer lowers a requested id before it compares. The package names go to the installer as
// they stand, each as one argument.
const std::vector<DomainPackSpec> kCatalogue = {
    {.id = "bio-pack",
     .name = "生物与医学绘图包 (Bio / Omics)",
     .discipline = "biology_medicine",
     .description =
         "Circos 环状基因组/弦图 (pyCirclize)、系统发育进化树 (Biopython)、多集合 UpSet (upsetplot) 与韦恩图 "
         "(matplotlib-venn)",
     .licenses = "MIT / BSD-3-Clause / Biopython",
     .packages = {"matplotlib", "numpy", "pandas", "scipy", "biopython", "pycirclize", "upsetplot", "matplotlib-venn"},
     .capabilities = {"Circos / Chord genomic tracks (pyCirclize)", "Phylogenetic tree (Bio.Phylo)",
                      "Multi-set UpSet intersection (upsetplot)", "Weighted 2/3-set Venn (matplotlib-venn)"}},
    {.id = "chem-pack",
     .name = "化学与分子结构包 (Chemistry / RDKit)",
     .discipline = "chemistry_materials",
     .description = "SMILES 2D 手性分子结构式、分子网格对比、子结构高亮与理化描述符可视化 (RDKit)",
     .licenses = "BSD-3-Clause / MIT",
     .packages = {"rdkit", "matplotlib", "numpy", "pandas", "pillow"},
     .capabilities = {"SMILES -> 2D publication-grade SVG/PNG molecule structure (rdkit.Chem.Draw)",
                      "Substructure & pharmacophore highlighting", "Reaction & SAR grid panels (MolsToGridImage)",
                      "Descriptor scatter / chemical space plots"}},
    {.id = "econ-stat-pack",
     .name = "经管社科与临床高阶统计包 (Statsmodels / Lifelines)",
     .discipline = "economics_clinical_stats",
     .description = "DID 双重差分平行趋势事件研究、Cox 比例风险与生存风险表 (lifelines)、回归系数森林图与 GAM/OLS 诊断 "
                    "(statsmodels)",
     .licenses = "BSD-3-Clause / MIT",
     .packages = {"statsmodels", "lifelines", "scikit-learn", "matplotlib", "seaborn", "numpy", "pandas", "scipy"},
     .capabilities = {"Event-study / DID parallel trends with 95% CI (statsmodels)",
                      "Kaplan-Meier with at-risk table & log-rank p / Cox PH (lifelines)",
                      "Multi-model regression coefficient & marginal effects plots",
                      "GLM / mixed-effects / instrumental variable diagnostics"}},
    {.id = "network-geo-pack",
     .name = "复杂网络与高维嵌入包 (NetworkX / Manifold)",
     .discipline = "complex_networks_ml",
     .description =
         "社区聚类复杂网络拓扑、加权有向图布局 (NetworkX)、PCA / t-SNE / 聚类轮廓高维流形可视化 (scikit-learn)",
     .licenses = "BSD-3-Clause / MIT",
     .packages = {"networkx", "scikit-learn", "matplotlib", "numpy", "pandas", "scipy"},
     .capabilities = {"Community-colored weighted/directed network graphs (NetworkX)",
                      "Hierarchical / Kamada-Kawai / spring layouts with curved edges",
                      "PCA / t-SNE / clustering boundary & silhouette plots (scikit-learn)",
                      "Graph centrality & degree-distribution multi-panel analysis"}},
};

// The order of the candidates is their precedence.
std::optional<Path> first_regular_file(const std::vector<Path>& candidates) {
  for (const Path& candidate : candidates) {
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<Path> path_folders() {
  std::vector<Path> folders;
  // An unset PATH is treated as an empty one, which yields no folders.
  const std::string path = environment_variable("PATH").value_or("");
  for (const std::string_view piece : split(path, ":")) {
    // A blank piece, such as the middle one of "/usr/bin::/bin", is skipped, so it never stands
    // for the current folder.
    if (!is_blank(piece)) folders.emplace_back(trim(piece));
  }
  return folders;
}

// Installed means that both the record can be read and the interpreter exists. If the environment
// was deleted but the record remains, `installed` is false while the time, installer and mirror of
// the old install are still filled in.
DomainPackStatus status_of(const DomainPackSpec& spec, const Path& packs_dir) {
  const Path folder = packs_dir / spec.id;
  const auto manifest = read_domain_pack_manifest(folder);
  return {.id = std::string(spec.id),
          .name = std::string(spec.name),
          .discipline = std::string(spec.discipline),
          .description = std::string(spec.description),
          .licenses = std::string(spec.licenses),
          .packages = spec.packages,
          .capabilities = spec.capabilities,
          .installed = manifest && is_pack_interpreter(venv_python_path(folder / "venv")),
          .installed_at_ms = manifest ? std::optional(manifest->installed_at_ms) : std::nullopt,
          .installer_used = manifest ? std::optional(manifest->installer_used) : std::nullopt,
          .mirror_used = manifest ? std::optional(manifest->mirror_used) : std::nullopt};
}

}  // namespace

// For "bio-pack" this reads packs/guides/bio-pack.md, so a new catalogue entry needs a guide named
// after its id.
std::string_view DomainPackSpec::guide() const { return resource(fmt::format("packs/guides/{}.md", id)); }

std::span<const DomainPackSpec> domain_pack_catalogue() { return kCatalogue; }

// The match is exact, and callers that accept free text must normalise it first. The pointer leads
// into the constant table, so it can be kept without owning anything; an unknown id gives null.
const DomainPackSpec* find_domain_pack(std::string_view id) {
  const auto found = std::ranges::find(kCatalogue, id, &DomainPackSpec::id);
  return found == kCatalogue.end() ? nullptr : &*found;
}

Path domain_packs_dir() {
  try {
    return app_data_dir() / "domain-packs";
  } catch (const Error& cause) {
    fail("无法获取应用数据目录: {}", cause.what());
  }
}

// This is the POSIX layout of a virtual environment. The path is only put together here and need
// not exist.
Path venv_python_path(const Path& venv) { return venv / "bin" / "python"; }

bool is_pack_interpreter(const Path& python) { return is_file(python); }

std::optional<DomainPackManifest> read_domain_pack_manifest(const Path& pack_folder) {
  return if_possible([&] {
    // A record that repeats a key is refused as invalid, since it would be unclear which value
    // holds.
    const Json record = Json::parse(read_text(pack_folder / "manifest.json"), {.refuse_repeated_keys = true});
    return record.get<DomainPackManifest>();
  });
}

std::vector<DomainPackStatus> list_domain_pack_status() {
  const Path packs_dir = domain_packs_dir();
  std::vector<DomainPackStatus> statuses;
  // No install lock is taken, so the list does not wait for a running install. Such a pack shows
  // as not installed from the removal of its old record until the new one is written.
  for (const DomainPackSpec& spec : kCatalogue) statuses.push_back(status_of(spec, packs_dir));
  return statuses;
}

std::optional<Path> find_uv() {
  std::vector<Path> candidates;
  for (const Path& folder : path_folders()) candidates.push_back(folder / "uv");
  // PATH comes first; these two folders in the home directory are a fallback for when the
  // application was started without the user's shell settings. Without HOME they are left out.
  if (const auto home = environment_variable("HOME")) {
    candidates.push_back(Path(*home) / ".local" / "bin" / "uv");
    candidates.push_back(Path(*home) / ".cargo" / "bin" / "uv");
  }
  return first_regular_file(candidates);
}

std::optional<Path> find_system_python() {
  std::vector<Path> candidates;
  // Folder order outranks the name: with PATH "/a:/b", /a/python3 is chosen before /b/python.
  for (const Path& folder : path_folders()) {
    candidates.push_back(folder / "python");
    candidates.push_back(folder / "python3");
  }
  return first_regular_file(candidates);
}

}  // namespace orvanta::packs
