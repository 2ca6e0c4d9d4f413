// Makes new inputs out of known ones.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace orvanta::fuzz {

class Mutator {
 public:
  /// One of the inputs after a few small changes, some of which borrow from the others.
  std::string vary(const std::vector<std::string>& inputs);

  /// Repeats a short stretch until the input is large, which shows deep recursion and more than linear time.
  std::string inflate(std::string input);

 private:
  size_t below(size_t limit) { return random_() % limit; }
  std::string_view stretch_of(std::string_view text);
  void change(std::string& input, std::string_view other);

  std::mt19937_64 random_{std::random_device()()};
};

}  // namespace orvanta::fuzz
