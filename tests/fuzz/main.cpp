// orvanta-fuzz: feeds the readers of outside text with damaged input, and keeps each input that takes a new branch to
// damage it further. A finding ends the process: a sanitizer's report, an exception that is no `Error`, a character cut
// in two, or a reader that takes too long. The input that did it is then in the file named at the start.
//
//   orvanta-fuzz SECONDS [READER...]     each of the readers, or of all, for so long
//   orvanta-fuzz FILE READER             one input again
#include <unistd.h>

#include <bit>
#include <cstring>

#include "base/clock.h"
#include "base/error.h"
#include "base/text.h"
#include "fuzz/mutator.h"
#include "fuzz/readers.h"
#include "platform/signals.h"
#include "support/profile.h"

namespace orvanta::fuzz {
namespace {

constexpr size_t kBranchSlots = 1 << 14;
constexpr unsigned kSecondsPerInput = 20;
constexpr size_t kRunsPerInflation = 500;

/// How often the current input has taken each branch. Branches may share a slot.
uint8_t branch_counts[kBranchSlots];

/// Text that is sound, and holds no escape for a character that is not, must stay sound.
void check_characters(std::string_view input, const Json& output) {
  constexpr std::string_view kReplacement = "\uFFFD";
  if (!is_valid_utf8(input) || contains_any(input, {kReplacement, "&#", "\\u"})) return;
  if (contains(output.dump(), kReplacement)) throw std::logic_error("a character was cut in two: " + output.dump());
}

void feed(const Reader& reader, std::string_view input) {
  // Without a string's spare room, one byte too far is already outside the allocation.
  const std::vector<char> exact(input.begin(), input.end());
  alarm(kSecondsPerInput);
  check_characters(input, if_possible([&] { return reader.read({exact.data(), exact.size()}); }).value_or(Json()));
  alarm(0);
}

class Campaign {
 public:
  Campaign(const Reader& reader, Path last_input) : reader_(reader), last_input_(std::move(last_input)) {}

  void run(Duration length) {
    for (const std::string& sample : inputs_) takes_new_branch(sample);
    for (const Deadline end(length); !end.passed();) {
      const std::string input = mutator_.vary(inputs_);
      if (takes_new_branch(input)) inputs_.push_back(input);
      if (runs_ % kRunsPerInflation == 0) try_input(mutator_.inflate(input));
    }
    fmt::print(stderr, "{}: {} inputs, {} kept, the slowest took {} ms\n", reader_.name, runs_, inputs_.size(),
               slowest_ / 1ms);
  }

 private:
  void try_input(std::string_view input) {
    write_bytes(last_input_, input);
    const auto start = Clock::now();
    feed(reader_, input);
    slowest_ = std::max(slowest_, elapsed_since(start));
    ++runs_;
  }

  /// Taking a known branch about twice as often as before counts too.
  bool takes_new_branch(std::string_view input) {
    std::memset(branch_counts, 0, sizeof branch_counts);
    try_input(input);
    uint8_t news = 0;
    for (size_t slot = 0; slot < kBranchSlots; ++slot) {
      if (branch_counts[slot] == 0) continue;
      const uint8_t magnitude = std::bit_floor(branch_counts[slot]);
      news |= magnitude & ~seen_[slot];
      seen_[slot] |= magnitude;
    }
    return news != 0;
  }

  const Reader& reader_;
  Path last_input_;
  std::vector<std::string> inputs_ = reader_.samples;
  Mutator mutator_;
  uint8_t seen_[kBranchSlots] = {};
  size_t runs_ = 0;
  Duration slowest_{};
};

void run(std::string_view seconds_or_file, const std::vector<std::string_view>& names) {
  std::vector<Reader> readers = all_readers();
  std::erase_if(readers, [&](const Reader& reader) { return !names.empty() && !is_one_of(reader.name, names); });
  if (readers.size() < names.size()) fail("no such reader among: {}", join(names, " "));

  const auto seconds = parse_number<unsigned>(seconds_or_file);
  if (!seconds) return feed(readers.front(), read_bytes(seconds_or_file));
  const TempDir folder("orvanta-fuzz-");
  for (const Reader& reader : readers) {
    fmt::print(stderr, "Each input goes to {}\n", folder.path() / reader.name);
    Campaign(reader, folder.path() / reader.name).run(*seconds * 1s);
  }
}

}  // namespace
}  // namespace orvanta::fuzz

/// The compiler calls this at each branch of the traced files.
extern "C" __attribute__((no_sanitize("address", "undefined", "thread"))) void __sanitizer_cov_trace_pc() {
  const auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  ++orvanta::fuzz::branch_counts[address / 4 % orvanta::fuzz::kBranchSlots];
}

int main(int argc, char** argv) {
  orvanta::ignore_broken_pipes();
  orvanta::test::isolate_from_desktop();
  if (argc < 2) {
    fmt::print(stderr, "usage: orvanta-fuzz SECONDS|FILE [READER...]\n");
    return 2;
  }
  orvanta::fuzz::run(argv[1], {argv + 2, argv + argc});
}
