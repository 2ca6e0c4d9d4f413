// The built-in icons: drawn for this application and released under CC0. Each keeps to one style so that icons placed
// side by side look like one set: slate outlines of 2 to 2.5 units, light slate fills, one or two palette accents.
#include "commands/figures/icons.h"

#include "base/text.h"

namespace orvanta::figures {
namespace {

// Adjacent string literals are joined at compile time, so `body` has to be a literal itself, and
// each use yields one complete SVG document with no work at run time. The root carries the 64 by
// 64 `viewBox` that the coordinates in the rows are written for. The composer does not embed this
// document whole: `icon_markup` reads the box from the start tag and keeps what lies between the
// first `>` and the last `</svg>`. The start tag must therefore hold no `>` inside an attribute,
// and `viewBox` must stay quoted with no space around its `=`, or those searches miss.
#define ICON(body)                                                                                               \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" fill=\"none\" stroke-linecap=\"round\">" body \
  "</svg>"

// A row holds the id, a title, a subject group, a list of related words and the drawing. They are
// plain strings matched by position, so keep their order. Shapes paint in the order written: in
// `beam_splitter` the beam comes first and the cube at 0.85 opacity lets it show through. Drawings
// leave a margin for the strokes. In `gpu_chip` the case spans 16 to 48 on both axes, the upper
// pins run from 16 to 9 and the lower ones from 48 by 7 to 55, so the chip stays centred on 32.
constexpr BuiltinIcon kIcons[] = {
    {"gpu_chip", "GPU / Compute Chip", "ml_cs", "gpu cpu chip processor hardware accelerator compute",
     ICON("<rect x=\"16\" y=\"16\" width=\"32\" height=\"32\" rx=\"3\" fill=\"#E2E8F0\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><rect x=\"24\" y=\"24\" width=\"16\" height=\"16\" fill=\"#4DBBD5\" "
          "stroke=\"#1E293B\" stroke-width=\"2\"/><path d=\"M24 16V9M32 16V9M40 16V9M24 48v7M32 48v7M40 48v7M16 "
          "24H9M16 32H9M16 40H9M48 24h7M48 32h7M48 40h7\" stroke=\"#334155\" stroke-width=\"2.5\"/>")},
    {"neural_layer", "Neural Network Layer", "ml_cs", "neural network mlp layer deep learning nodes ai",
     ICON("<path d=\"M14 20H32L14 44H32L14 20M32 20L50 32L32 44\" stroke=\"#64748B\" stroke-width=\"1.6\"/><path "
          "d=\"M9 20a5 5 0 1 0 10 0a5 5 0 1 0-10 0M9 44a5 5 0 1 0 10 0a5 5 0 1 0-10 0\" fill=\"#F8FAFC\" "
          "stroke=\"#1E293B\" stroke-width=\"2\"/><path d=\"M27 20a5 5 0 1 0 10 0a5 5 0 1 0-10 0M27 44a5 5 0 1 0 10 "
          "0a5 5 0 1 0-10 0\" fill=\"#4DBBD5\" stroke=\"#1E293B\" stroke-width=\"2\"/><circle cx=\"50\" cy=\"32\" "
          "r=\"5\" fill=\"#E64B35\" stroke=\"#1E293B\" stroke-width=\"2\"/>")},
    {"transformer_block", "Stacked Tensor / Transformer", "ml_cs",
     "transformer attention block encoder decoder llm stack tensor",
     ICON("<rect x=\"20\" y=\"10\" width=\"32\" height=\"12\" rx=\"2\" fill=\"#CBD5E1\" stroke=\"#475569\" "
          "stroke-width=\"2\"/><rect x=\"16\" y=\"25\" width=\"32\" height=\"12\" rx=\"2\" fill=\"#4DBBD5\" "
          "stroke=\"#1E293B\" stroke-width=\"2.2\"/><rect x=\"12\" y=\"40\" width=\"32\" height=\"12\" rx=\"2\" "
          "fill=\"#3C5488\" stroke=\"#1E293B\" stroke-width=\"2.2\"/><path d=\"M48 46h6V16h-2\" stroke=\"#1E293B\" "
          "stroke-width=\"2\"/>")},
    {"database", "Database / Corpus", "ml_cs", "database storage dataset corpus memory cylinder sql",
     ICON("<path d=\"M14 16v32c0 4 8 7 18 7s18-3 18-7V16\" fill=\"#E2E8F0\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><ellipse cx=\"32\" cy=\"16\" rx=\"18\" ry=\"7\" fill=\"#4DBBD5\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><path d=\"M14 27c0 4 8 7 18 7s18-3 18-7M14 38c0 4 8 7 18 7s18-3 18-7\" "
          "stroke=\"#334155\" stroke-width=\"2\"/>")},
    {"server_rack", "Server / Cluster", "ml_cs", "server cluster node cloud backend machine",
     ICON("<path d=\"M12 8h40v14H12zM12 25h40v14H12zM12 42h40v14H12z\" fill=\"#E2E8F0\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><circle cx=\"20\" cy=\"15\" r=\"2.2\" "
          "fill=\"#00A087\"/><circle cx=\"20\" cy=\"32\" r=\"2.2\" fill=\"#00A087\"/><circle cx=\"20\" cy=\"49\" "
          "r=\"2.2\" fill=\"#E69F00\"/><path d=\"M30 15h16M30 32h16M30 49h16\" stroke=\"#64748B\" "
          "stroke-width=\"2\"/>")},
    {"document", "Paper / Manuscript", "ml_cs", "paper document pdf file report text prompt",
     ICON("<path d=\"M16 6h22l12 12v40H16z\" fill=\"#F8FAFC\" stroke=\"#1E293B\" stroke-width=\"2.5\"/><path "
          "d=\"M38 6v12h12\" fill=\"#CBD5E1\" stroke=\"#1E293B\" stroke-width=\"2.5\"/><path d=\"M22 28h22M22 "
          "36h22M22 44h14\" stroke=\"#3C5488\" stroke-width=\"2.5\"/>")},
    {"lock_shield", "Security / Guardrail", "ml_cs", "security privacy shield lock filter verification gate",
     ICON("<path d=\"M32 6l20 7v15c0 13-9 23-20 28C21 51 12 41 12 28V13z\" fill=\"#E2E8F0\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><rect x=\"24\" y=\"29\" width=\"16\" height=\"13\" rx=\"2\" fill=\"#00A087\" "
          "stroke=\"#1E293B\" stroke-width=\"2\"/><path d=\"M27 29v-4a5 5 0 0 1 10 0v4\" stroke=\"#1E293B\" "
          "stroke-width=\"2\"/>")},
    {"atom_qubit", "Atom / Qubit / Bloch", "physics", "atom qubit quantum electron physics bloch spin",
     ICON("<ellipse cx=\"32\" cy=\"32\" rx=\"24\" ry=\"9\" stroke=\"#3C5488\" stroke-width=\"2.2\"/><ellipse "
          "cx=\"32\" cy=\"32\" rx=\"9\" ry=\"24\" stroke=\"#3C5488\" stroke-width=\"2.2\"/><circle cx=\"32\" "
          "cy=\"32\" r=\"5\" fill=\"#E64B35\" stroke=\"#1E293B\" stroke-width=\"2\"/><circle cx=\"56\" cy=\"32\" "
          "r=\"3\" fill=\"#4DBBD5\" stroke=\"#1E293B\" stroke-width=\"1.5\"/><circle cx=\"32\" cy=\"8\" r=\"3\" "
          "fill=\"#4DBBD5\" stroke=\"#1E293B\" stroke-width=\"1.5\"/>")},
    {"laser_source", "Laser / Optical Source", "physics", "laser optics photonics beam light source emitter",
     ICON("<rect x=\"6\" y=\"22\" width=\"28\" height=\"20\" rx=\"2\" fill=\"#CBD5E1\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><rect x=\"34\" y=\"28\" width=\"6\" height=\"8\" fill=\"#475569\"/><path d=\"M40 "
          "32h18\" stroke=\"#E64B35\" stroke-width=\"3.5\"/><path d=\"M48 24l4-4M48 40l4 4\" stroke=\"#E64B35\" "
          "stroke-width=\"2\" stroke-dasharray=\"2 2\"/><circle cx=\"14\" cy=\"32\" r=\"3\" fill=\"#E64B35\"/>")},
    {"lens_convex", "Convex Lens", "physics", "lens convex optics focus photonics microscope",
     ICON("<path d=\"M4 22h24l26 10M4 42h24l26-10\" stroke=\"#E64B35\" stroke-width=\"1.8\"/><path d=\"M32 "
          "8C40 18 40 46 32 56C24 46 24 18 32 8z\" fill=\"#4DBBD5\" opacity=\"0.7\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/>")},
    {"beam_splitter", "Beam Splitter Cube", "physics", "beamsplitter interferometer cube optics quantum",
     ICON("<path d=\"M4 32h56M32 32V4\" stroke=\"#E64B35\" stroke-width=\"2\" stroke-dasharray=\"3 2\"/><rect "
          "x=\"20\" y=\"20\" width=\"24\" height=\"24\" fill=\"#E2E8F0\" opacity=\"0.85\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><path d=\"M20 44L44 20\" stroke=\"#3C5488\" stroke-width=\"2.2\"/>")},
    {"detector_sensor", "Photodetector / Sensor", "physics", "detector sensor photodiode measurement readout camera",
     ICON("<rect x=\"14\" y=\"26\" width=\"36\" height=\"26\" rx=\"3\" fill=\"#CBD5E1\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><path d=\"M22 26a10 10 0 0 1 20 0\" fill=\"#0072B2\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><path d=\"M20 42h6l3-6 4 10 3-4h8\" stroke=\"#E64B35\" stroke-width=\"2\"/><path "
          "d=\"M32 6v8M24 9l2 5M40 9l-2 5\" stroke=\"#E69F00\" stroke-width=\"2\"/>")},
    {"wave_signal", "Waveform / Signal", "physics", "wave signal spectrum pulse oscillation frequency rf",
     ICON("<path d=\"M6 54h52M8 8v48\" stroke=\"#475569\" stroke-width=\"2\"/><path d=\"M8 32h50\" "
          "stroke=\"#64748B\" stroke-width=\"1.2\" stroke-dasharray=\"2 3\"/><path d=\"M8 32c6-18 10-18 16 0s10 18 "
          "16 0 10-18 16 0\" stroke=\"#0072B2\" stroke-width=\"3\"/>")},
    {"battery_cell", "Electrochemical / Battery Cell", "materials",
     "battery electrode cathode anode energy material electrochemistry",
     ICON("<rect x=\"10\" y=\"18\" width=\"40\" height=\"28\" rx=\"3\" fill=\"#F8FAFC\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><rect x=\"50\" y=\"26\" width=\"5\" height=\"12\" rx=\"1\" fill=\"#475569\"/><rect "
          "x=\"14\" y=\"22\" width=\"22\" height=\"20\" fill=\"#00A087\"/><path d=\"M20 32h10M25 27v10\" "
          "stroke=\"#FFFFFF\" stroke-width=\"2.5\"/><path d=\"M40 32h6\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/>")},
    {"dna_helix", "DNA Double Helix", "biology", "dna rna gene helix genomics sequence biology",
     ICON("<path d=\"M25 11h14M22 22h20M22 42h20M25 53h14\" stroke=\"#64748B\" stroke-width=\"2\"/><path d=\"M20 "
          "4c0 14 24 14 24 28s-24 14-24 28\" stroke=\"#E64B35\" stroke-width=\"3\"/><path d=\"M44 4c0 14-24 14-24 "
          "28s24 14 24 28\" stroke=\"#3C5488\" stroke-width=\"3\"/>")},
    {"cell_membrane", "Eukaryotic Cell", "biology", "cell nucleus cytoplasm membrane biology organism",
     ICON("<ellipse cx=\"32\" cy=\"32\" rx=\"27\" ry=\"22\" fill=\"#E2E8F0\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><circle cx=\"30\" cy=\"30\" r=\"9\" fill=\"#3C5488\" stroke=\"#1E293B\" "
          "stroke-width=\"2\"/><circle cx=\"29\" cy=\"28\" r=\"3\" fill=\"#4DBBD5\"/><ellipse cx=\"46\" cy=\"38\" "
          "rx=\"5\" ry=\"3\" fill=\"#F39B7F\" stroke=\"#475569\" stroke-width=\"1.5\"/><circle cx=\"18\" cy=\"42\" "
          "r=\"2.5\" fill=\"#00A087\"/>")},
    {"antibody_y", "Antibody (IgG)", "biology", "antibody igg receptor immune protein antigen binding",
     ICON("<path d=\"M30 58V35L14 15M34 58V35l16-20\" stroke=\"#3C5488\" stroke-width=\"4\"/><path d=\"M8 "
          "20l12 14M56 20L44 34\" stroke=\"#E64B35\" stroke-width=\"4\"/><circle cx=\"32\" cy=\"36\" r=\"2\" "
          "fill=\"#1E293B\"/>")},
    {"protein_blob", "Protein / Enzyme Complex", "biology", "protein enzyme molecule ligand complex folding bio",
     ICON("<path d=\"M14 30c-4-12 8-22 18-18 8-8 22 0 18 12 8 8 0 22-12 20-6 8-20 6-20-4-8-2-10-6-4-10z\" "
          "fill=\"#F39B7F\" stroke=\"#1E293B\" stroke-width=\"2.5\"/><circle cx=\"28\" cy=\"30\" r=\"4\" "
          "fill=\"#FFFFFF\" stroke=\"#475569\" stroke-width=\"1.5\"/><polygon points=\"40,36 46,40 40,44\" "
          "fill=\"#00A087\"/>")},
    {"mitochondria", "Mitochondrion", "biology", "mitochondria organelle atp metabolism cell biology",
     ICON("<ellipse cx=\"32\" cy=\"32\" rx=\"27\" ry=\"16\" fill=\"#F39B7F\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><ellipse cx=\"32\" cy=\"32\" rx=\"22\" ry=\"11\" stroke=\"#475569\" "
          "stroke-width=\"1.4\" stroke-dasharray=\"2 2\"/><path d=\"M12 32c4-8 6 8 10 0s6 8 10 0 6 8 10 0 6 8 10 "
          "0\" stroke=\"#E64B35\" stroke-width=\"2.2\"/>")},
    {"microscope", "Microscope", "lab", "microscope imaging lab apparatus optics assay",
     ICON("<path d=\"M14 56h36\" stroke=\"#1E293B\" stroke-width=\"4\"/><path d=\"M42 56V34c0-10-8-16-16-16\" "
          "stroke=\"#1E293B\" stroke-width=\"3\"/><rect x=\"20\" y=\"6\" width=\"10\" height=\"22\" rx=\"2\" "
          "fill=\"#CBD5E1\" stroke=\"#1E293B\" stroke-width=\"2.5\"/><path d=\"M25 28v6M16 40h20\" "
          "stroke=\"#1E293B\" stroke-width=\"3\"/><circle cx=\"25\" cy=\"10\" r=\"2\" fill=\"#4DBBD5\"/>")},
    {"flask_beaker", "Erlenmeyer Flask", "lab", "flask beaker chemistry synthesis solution reactor lab",
     ICON("<path d=\"M18 42h28l6 12c1 3 0 4-3 4H15c-3 0-4-1-3-4z\" fill=\"#00A087\" opacity=\"0.8\"/><path "
          "d=\"M26 6h12M28 6v16L12 54c-1 3 1 4 4 4h32c3 0 5-1 4-4L36 22V6\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><circle cx=\"30\" cy=\"48\" r=\"2\" fill=\"#FFFFFF\"/><circle cx=\"36\" cy=\"52\" "
          "r=\"1.5\" fill=\"#FFFFFF\"/>")},
    {"petri_dish", "Petri Dish / Sample Plate", "lab", "petri dish culture plate assay bacteria sample lab",
     ICON("<ellipse cx=\"32\" cy=\"36\" rx=\"27\" ry=\"14\" fill=\"#E2E8F0\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><ellipse cx=\"32\" cy=\"32\" rx=\"27\" ry=\"14\" fill=\"#F8FAFC\" "
          "stroke=\"#1E293B\" stroke-width=\"2.5\"/><circle cx=\"22\" cy=\"30\" r=\"3\" fill=\"#E69F00\"/><circle "
          "cx=\"36\" cy=\"28\" r=\"4\" fill=\"#E64B35\"/><circle cx=\"42\" cy=\"36\" r=\"2.5\" "
          "fill=\"#00A087\"/><circle cx=\"28\" cy=\"37\" r=\"2\" fill=\"#3C5488\"/>")},
    {"benzene_ring", "Aromatic Ring / Molecule", "chemistry",
     "benzene molecule chemistry organic ring hexagon compound",
     ICON("<polygon points=\"32,8 53,20 53,44 32,56 11,44 11,20\" fill=\"#F8FAFC\" stroke=\"#1E293B\" "
          "stroke-width=\"2.5\"/><circle cx=\"32\" cy=\"32\" r=\"12\" stroke=\"#3C5488\" stroke-width=\"2.2\"/><circle "
          "cx=\"32\" cy=\"8\" r=\"3\" fill=\"#E64B35\"/><circle cx=\"53\" cy=\"44\" r=\"3\" fill=\"#E64B35\"/><circle "
          "cx=\"11\" cy=\"44\" r=\"3\" fill=\"#E64B35\"/>")},
    {"human_cohort", "Clinical Subject / Cohort", "medicine", "human patient clinical cohort subject trial medicine",
     ICON("<path d=\"M4 50c0-9 4-14 8-14s8 5 8 9M60 50c0-9-4-14-8-14s-8 5-8 9\" stroke=\"#475569\" "
          "stroke-width=\"2\"/><circle cx=\"12\" cy=\"26\" r=\"5\" fill=\"#CBD5E1\" stroke=\"#475569\" "
          "stroke-width=\"2\"/><circle cx=\"52\" cy=\"26\" r=\"5\" fill=\"#CBD5E1\" stroke=\"#475569\" "
          "stroke-width=\"2\"/><circle cx=\"32\" "
          "cy=\"16\" r=\"8\" fill=\"#4DBBD5\" stroke=\"#1E293B\" stroke-width=\"2.5\"/><path d=\"M18 56c0-12 6-20 "
          "14-20s14 "
          "8 14 20z\" fill=\"#4DBBD5\" stroke=\"#1E293B\" stroke-width=\"2.5\"/>")},
};

#undef ICON

}  // namespace

// Lends the table in row order without copying it. The array has static storage and is a
// compile-time constant, so the span, and pointers to its elements, stay valid for the whole run
// and can be used even while other globals are being initialised. The span takes its length from
// the array, so a new row shows up here and in `find_builtin_icon` with no count to update. The
// elements are const, so a caller that wants to change an icon has to work on a copy.
std::span<const BuiltinIcon> builtin_icons() { return kIcons; }

// Walks the table from the top and returns the first row whose id matches, so if two rows shared
// an id the later one could not be reached by it; the present ids are all distinct, also when case
// is ignored. The result points into the static table: the caller must not free it and may keep
// it. Titles and related words are not consulted, so "Microscope" is found because it equals an id
// but for case, while "Petri Dish / Sample Plate" is not found.
const BuiltinIcon* find_builtin_icon(std::string_view id) {
  // The loop variable has to be a reference. With a copy, the address returned below would be that
  // of a local variable that is gone once the function returns, whereas now it is the address of
  // the row itself. A linear scan is enough for a table of this size, and it asks nothing of the
  // order of the rows, so a new icon can be placed next to related ones instead of in alphabetical
  // order.
  for (const BuiltinIcon& icon : kIcons) {
    // The whole id has to match, apart from ASCII case: "GPU_Chip" finds `gpu_chip`, but "gpu" and
    // "gpu-chip" find nothing. Surrounding blanks are not removed here, so " database" would miss;
    // `icon_text` in the composer trims the id before it calls. Since ids are what a figure's
    // arguments refer to, renaming one makes the arguments that still use the old id fail, while
    // its title can change without affecting the lookup.
    if (equals_ignore_ascii_case(icon.id, id)) return &icon;
  }
  // An unknown id is an ordinary outcome here and gives null, which the caller must check before
  // using the row. An empty id ends up here too, because no row has an empty one. In the composer
  // `icon_text` turns the null into a failure that names the id, so a misspelt icon stops the
  // whole figure and is not silently left out.
  return nullptr;
}

}  // namespace orvanta::figures
