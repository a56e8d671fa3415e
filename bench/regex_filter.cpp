// Times a runaway regular expression in a filter: regex-filter [NAMES]
// Tests the pattern ^(a+)+$ against NAMES names of 28 a's and a "!" (1,000 by
// default), the case whose backtracking is exponential. Goal: under 1 s in
// total. Prints the seconds taken and how many names matched (none). Build it
// against a native build's libraries:
//   g++ -std=c++20 -O2 -I. bench/regex_filter.cpp BUILD/core/libpelorin_core.a
//       BUILD/third_party/libpelorin_json.a -lcrypto -pthread -o regex-filter
#include "core/item_filter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::vector<std::u16string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    names.push_back(std::u16string(28, u'a') + u"!" + std::u16string(i % 7, u'b'));
  const ItemFilter filter(ItemFilter::FilterMode::Regex, ItemFilter::FilterAction::Include,
                          u"^(a+)+$");
  const auto start = std::chrono::steady_clock::now();
  int matched = 0;
  for (const auto &name : names)
    matched += filter.matches(name) ? 1 : 0;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("regex: %d names in %.4f s, %d matched (goal: under 1 s)\n", count, seconds, matched);

  // The bound's own cost: each name on a filter of its own, so that none
  // profits from an earlier runaway.
  const auto fresh_start = std::chrono::steady_clock::now();
  matched = 0;
  for (const auto &name : names) {
    const ItemFilter fresh(ItemFilter::FilterMode::Regex, ItemFilter::FilterAction::Include,
                           u"^(a+)+$");
    matched += fresh.matches(name) ? 1 : 0;
  }
  std::printf("regex, a fresh filter per name: %d names in %.4f s, %d matched\n", count,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - fresh_start).count(),
              matched);
  return 0;
}
