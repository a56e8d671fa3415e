// Times the multi-rename chain over names held in memory: pattern inference
// (all four variants), the include filter, the number minimums, new names and
// validation, for selections of one folder.
//   multirename-chain [--quick] [--set NAME] [--size N]
// Sets: "numbered" (IMG_00001.jpg ... of a folder twice as large, every other
// one selected), "mixed" (several kinds of names and extensions) and "worst"
// (names of 255 alternating digits and letters, and of 255 letters). Each is
// timed at several sizes (median of five runs) so that the growth shows.
// Build it against a native build's libraries, in one command:
//   g++ -std=c++20 -O2 -I. bench/multirename_chain.cpp BUILD/multirename/libpelorin_multirename.a
//       BUILD/core/libpelorin_core.a BUILD/third_party/libpelorin_json.a -lcrypto -pthread
//       -o multirename-chain
#include "multirename/name_matching.h"
#include "multirename/part_transforms.h"
#include "multirename/pattern_parts.h"
#include "multirename/rename_model.h"
#include "multirename/tests/model_fixture.h"
#include "multirename/validation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

// Widens each char to one UTF-16 unit without decoding, so it is right only for 7-bit text; a
// multi-byte UTF-8 character would become several wrong units.
std::u16string ascii(const std::string &text) {
  return std::u16string(text.begin(), text.end());
}

// The width is a minimum: 1 with width 5 gives IMG_00001.jpg, while a longer number keeps all its
// digits. The whole name must fit in 63 characters, or snprintf cuts it.
std::u16string numbered(const char *prefix, std::size_t n, int width, const char *suffix) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%0*zu%s", prefix, width, n, suffix);
  return ascii(buffer);
}

struct Selection {
  std::vector<platform::FolderEntry> folder; // every entry of the folder
  std::vector<std::u16string> selected;      // the names selected
};

// Counting from 1 to 2 * count and selecting the odd numbers gives exactly count names: for 1250,
// the folder has 2500 entries and 1, 3, ... 2499 are selected. The unselected neighbours give the
// include filter something to tell apart.
Selection numbered_set(std::size_t count) {
  Selection set;
  for (std::size_t i = 1; i <= 2 * count; ++i) {
    platform::FolderEntry entry;
    entry.name = numbered("IMG_", i, 5, ".jpg");
    entry.size = 1000 + i;
    entry.last_write_time = 133500000000000000ULL + i * 10000000ULL;
    // The name is copied into the selection before the entry is moved into the folder; after the
    // move it could no longer be relied on.
    if (i % 2) set.selected.push_back(entry.name);
    set.folder.push_back(std::move(entry));
  }
  return set;
}

// Steps the caller's seed, wrapping modulo 2^32, and returns its upper 24 bits, because the low
// bits of such a generator repeat after very few steps. The sets start from fixed seeds, so the
// runs of a build work on the same names. An added or removed draw changes all the names after it.
std::uint32_t next_random(std::uint32_t &seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

Selection mixed_set(std::size_t count) {
  static const char *words[] = {"beach",   "hotel", "old town", "Report", "Scan", "notes",
                                "Holiday", "draft", "final",    "copy",   "IMG",  "DSC"};
  static const char *extensions[] = {".jpg", ".JPG", ".png", ".pdf", ".txt", ".docx", ""};
  Selection set;
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < 2 * count; ++i) {
    std::string name;
    switch (next_random(seed) % 4) {
    case 0:
      name = "Holiday " + std::to_string(2000 + next_random(seed) % 25) + " - " +
             words[next_random(seed) % 12];
      break;
    case 1:
      name = std::string(words[next_random(seed) % 12]) + "_" +
             std::to_string(next_random(seed) % 100000);
      break;
    case 2:
      name = std::string(words[next_random(seed) % 12]) + " " + words[next_random(seed) % 12] +
             " (" + std::to_string(next_random(seed) % 50) + ")";
      break;
    default:
      name = "doc-" + std::to_string(i) + "-" + words[next_random(seed) % 12];
      break;
    }
    // The index keeps names distinct even when the same words are drawn twice. The empty extension
    // leaves some names without one, and .jpg and .JPG differ only in case.
    name += "-" + std::to_string(i) + extensions[next_random(seed) % 7];
    platform::FolderEntry entry;
    entry.name = ascii(name);
    entry.size = next_random(seed);
    if (i % 2) set.selected.push_back(entry.name);
    set.folder.push_back(std::move(entry));
  }
  return set;
}

// Here the whole folder is selected, unlike in the other sets, so it has count entries rather than
// twice as many.
Selection worst_set(std::size_t count, bool digits) {
  Selection set;
  std::uint32_t seed = 99;
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string name;
    for (std::size_t k = 0; k < 240; ++k) {
      const std::uint32_t r = next_random(seed);
      // With digits set, even positions get a digit and odd ones a letter, so no run of either is
      // longer than one: 120 single digits among the 240 units. Otherwise all 240 are letters.
      name += digits && k % 2 == 0 ? char16_t(u'0' + r % 10) : char16_t(u'a' + r % 26);
    }
    // Starting at 100000 keeps the number six digits wide for these sizes, so all names are
    // equally long: 240 + 6, and 248 with the extension.
    name += ascii(std::to_string(100000 + i)); // unique names of 246 units
    name += u".x";
    platform::FolderEntry entry;
    entry.name = name;
    set.selected.push_back(entry.name);
    set.folder.push_back(std::move(entry));
  }
  return set;
}

// All values are in seconds. The three stages share their boundaries, so model, infer and names
// add up to total, which is wall-clock time like them.
struct Timing {
  double model = 0, infer = 0, names = 0, total = 0;
  double cpu = 0; // processor seconds of the whole chain: steadier on a busy machine
};

// Each call builds its own reader and model from the unchanged set, so no run profits from the
// work of an earlier one.
Timing run_chain(const Selection &set) {
  using clock = std::chrono::steady_clock;
  tessaly_test::FakeFolderReader reader;
  reader.add(u"C:\\Photos\\", set.folder);
  std::vector<std::u16string> paths;
  paths.reserve(set.selected.size());
  for (const auto &name : set.selected)
    paths.push_back(u"C:\\Photos\\" + name);
  const auto start = clock::now(); // the listing's copy of the entries is timed
  const std::clock_t cpu_start = std::clock();
  RenameModel model;
  build_rename_model(model, paths, reader);

  const auto infer_start = clock::now();
  PatternVariants all = build_pattern_variants(model);
  const auto infer_end = clock::now();

  // Inference is timed for all the variants, but only the first goes through the rest of the
  // chain. This is a reference into all, so the edits below change the variant held there.
  PatternVariant &variant = all.variants[0];
  // The printing falls within the names stage, so setting SHOW_PATTERN adds to the names and chain
  // times.
  if (std::getenv("SHOW_PATTERN")) {
    std::string shown(variant.pattern_text.begin(), variant.pattern_text.end());
    std::printf("pattern (%zu parts): %s\n", variant.parts.size(), shown.c_str());
  }
  // The filter is applied before the minimums are refreshed and the rows numbered, so that both
  // work on the filtered model.
  apply_include_filter(model, include_filter_for(variant));
  refresh_part_minimums(variant, model);
  number_rows(model, selected_rows(model));
  // Renumbering from 1 and changing the case give the new names real work instead of leaving the
  // parts as inferred.
  for (auto &part : variant.parts) {
    if (part.kind == PatternPart::Kind::Number) {
      part.renumber = true;
      part.start = 1;
    } else if (part.kind == PatternPart::Kind::Wild) {
      part.case_type = CaseType::TitleCase;
    }
  }
  // front() needs at least one part. The text is added after what the part already holds, not put
  // in its place.
  if (!variant.parts.empty())
    set_typed_text(variant.parts.front(), variant.parts.front().typed + u"<D> ");
  recompute_new_names(model, variant);
  // Validation follows the recomputing so that it judges the names just made, not earlier ones.
  validate_overall(model);
  const auto end = clock::now();
  const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  const double cpu = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  return {seconds(start, infer_start), seconds(infer_start, infer_end), seconds(infer_end, end),
          seconds(start, end), cpu};
}

// Sorts by processor time and returns one whole run, so the columns belong together, but a
// wall-clock column need not be its own median. It needs at least one run; five give index 2, and
// an even number gives the upper of the middle two.
Timing median_of(const Selection &set, int runs) {
  std::vector<Timing> timings;
  for (int r = 0; r < runs; ++r)
    timings.push_back(run_chain(set));
  std::sort(timings.begin(), timings.end(),
            [](const Timing &a, const Timing &b) { return a.cpu < b.cpu; });
  return timings[timings.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  bool quick = false;
  std::string only;          // one set by name
  std::size_t only_size = 0; // one size
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc)
      only = argv[++i];
    else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
      only_size = std::stoul(argv[++i]);
  }
  const int runs = quick ? 1 : 5;
  struct Set {
    const char *name;
    std::function<Selection(std::size_t)> make;
  };
  // The names are compared whole with --set, so either worst set must be given by its full name.
  const Set sets[] = {
      {"numbered", numbered_set},
      {"mixed", mixed_set},
      {"worst-alternating", [](std::size_t n) { return worst_set(n, true); }},
      {"worst-letters", [](std::size_t n) { return worst_set(n, false); }},
  };
  std::printf("%-18s %8s %9s %9s %9s %9s %9s %9s\n", "set", "selected", "model ms", "infer ms",
              "names ms", "chain ms", "cpu ms", "x per 2n");
  for (const Set &set : sets) {
    if (!only.empty() && only != set.name) continue;
    // Starts again for each set, so the first size shows no ratio.
    double previous = 0;
    for (std::size_t n : {1250u, 2500u, 5000u, 10000u}) {
      // --size only picks among these four sizes; another number prints no rows. Each size doubles
      // the last, so a ratio near 2 means linear growth and one near 4 quadratic.
      if (only_size && n != only_size) continue;
      const Selection selection = set.make(n);
      const Timing t = median_of(selection, runs);
      // The ratio is cut to four characters, not rounded: 21 ms after 10 ms shows 2.10. The
      // temporary string behind c_str() lives until printf returns.
      std::printf("%-18s %8zu %9.1f %9.1f %9.1f %9.1f %9.1f %9s\n", set.name,
                  selection.selected.size(), t.model * 1e3, t.infer * 1e3, t.names * 1e3,
                  t.total * 1e3, t.cpu * 1e3,
                  previous > 0 ? std::to_string(t.cpu / previous).substr(0, 4).c_str() : "");
      previous = t.cpu;
    }
  }
  return 0;
}
