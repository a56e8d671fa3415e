// The multi-rename chain over a simulated folder: the names of the input are
// listed and selected, the four pattern variants are inferred, the dialog's
// variant filters the selection, the input's part settings and typed texts
// give new names, and validation decides. Then the promises are checked:
// every selected name fits every variant the dialog can show and passes its
// filter, a name Rename would accept is one a Windows folder takes, and the
// rename order, carried out on the simulated folder, never meets a name still
// in use and ends with every new name in place.
//
// Input: lines split at "\n". A line's first byte says what it is:
//   'n' a selected file, 'd' a selected folder, 'u' an entry that is not selected,
//   's' a selected name in the subfolder "sub" (listed as a folder),
//   't' the typed text of the next Text part, 'p' the settings of the next
//   Number or Wild part (bytes), 'v' the dialog's two check boxes (bit 0
//   numbers as text, bit 1 extension changes), '=' a pasted new name for the
//   next row. Inside a line a byte 0xF0-0xFF starts a UTF-16 unit made of
//   the next two bytes.
#include "multirename/name_matching.h"
#include "multirename/part_transforms.h"
#include "multirename/pattern_parts.h"
#include "multirename/rename_files.h"
#include "multirename/rename_model.h"
#include "multirename/tests/model_fixture.h"
#include "multirename/validation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace tessaly;

namespace {

constexpr std::size_t max_names = 48;
// Comparisons per inference: small, so the run stays quick and the budget's
// cut-off (which must still give a pattern every name fits) is reached.
constexpr std::uint64_t fuzz_budget = 200'000;

const std::u16string root = u"C:\\F\\";
const std::u16string sub = u"C:\\F\\sub\\";

std::string shown(const std::u16string &text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out += char(unit);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(unit));
      out += escaped;
    }
  }
  return out;
}

[[noreturn]] void fail(const char *what, const std::u16string &name = {},
                       const std::u16string &pattern = {}) {
  std::fprintf(stderr, "multirename: %s [%s] pattern [%s]\n", what, shown(name).c_str(),
               shown(pattern).c_str());
  std::abort();
}

std::u16string decode(std::string_view line) {
  std::u16string text;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const auto byte = std::uint8_t(line[at]);
    if (byte >= 0xF0 && at + 2 < line.size()) {
      text += char16_t(std::uint8_t(line[at + 1]) << 8 | std::uint8_t(line[at + 2]));
      at += 2;
    } else {
      text += char16_t(byte);
    }
  }
  return text;
}

bool forbidden(char16_t unit) {
  return unit < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(unit) != std::u16string_view::npos;
}

// A name a Windows folder can list.
bool listable(const std::u16string &name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (name.size() + sub.size() >= max_selected_path) return false;
  for (char16_t unit : name)
    if (forbidden(unit)) return false;
  return true;
}

// A name Windows takes as a new name.
bool acceptable(const std::u16string &name) {
  if (name.empty() || name.size() >= 256) return false;
  if (name.front() == u' ' || name.back() == u' ' || name.back() == u'.') return false;
  for (char16_t unit : name)
    if (forbidden(unit)) return false;
  return true;
}

struct Input {
  std::vector<std::u16string> selected, unselected, in_sub, typed, pasted;
  std::set<std::u16string> folders; // the selected names that are folders
  std::vector<std::string> settings;
  bool numbers_as_text = false, extension_changes = false;
};

Input read_input(const std::uint8_t *data, std::size_t size) {
  Input input;
  std::set<std::u16string> keys, sub_keys;
  const std::string_view all(reinterpret_cast<const char *>(data), size);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const std::string_view rest = line.substr(1);
    switch (line[0]) {
    case 'n':
    case 'd':
    case 'u':
    case 's': {
      std::u16string name = decode(rest);
      if (!listable(name) || input.selected.size() + input.unselected.size() >= max_names) break;
      // One spelling per key, as a Windows folder holds them.
      if (!(line[0] == 's' ? sub_keys : keys).insert(upper_key(name)).second) break;
      if (line[0] == 'd') input.folders.insert(name);
      (line[0] == 'n' || line[0] == 'd' ? input.selected
       : line[0] == 'u'                 ? input.unselected
                                        : input.in_sub)
          .push_back(std::move(name));
      break;
    }
    case 't':
      input.typed.push_back(decode(rest));
      break;
    case 'p':
      input.settings.emplace_back(rest);
      break;
    case '=':
      input.pasted.push_back(decode(rest));
      break;
    case 'v':
      if (!rest.empty()) {
        input.numbers_as_text = rest[0] & 1;
        input.extension_changes = rest[0] & 2;
      }
      break;
    default:
      break;
    }
  }
  return input;
}

void apply_settings(PatternPart &part, std::string_view bytes) {
  const auto at = [&](std::size_t i) { return i < bytes.size() ? std::uint8_t(bytes[i]) : 0; };
  if (part.kind == PatternPart::Kind::Number) {
    part.clear = at(0) & 1;
    part.renumber = at(0) & 2;
    const int zeros = (at(0) >> 2) & 3;
    part.leading_zeros = LeadingZeros(zeros == 3 ? 0 : zeros);
    part.length = std::int32_t(at(1)) * 4 % (max_number_digits + 1);
    part.start = (at(0) & 0x10) ? -1 : std::int64_t(at(2)) << (at(3) % 56);
  } else if (part.kind == PatternPart::Kind::Wild) {
    part.truncate = at(0) & 1;
    part.length = std::int32_t(std::int8_t(at(1)));
    part.case_type = CaseType(at(2) % 11);
  }
}

struct Recorder final : RenameProgress {
  std::vector<std::shared_ptr<Filename>> renames;
  bool cancelled() override { return false; }
  void rename(OwnerWindow, const std::vector<std::shared_ptr<Filename>> &list) override {
    renames = list;
  }
};

// Carries the renames out on the folders' names: no move may meet a name in
// use (other than its own, for a change of letter case), and every entry ends
// under the name validation gave it.
void rename_on_simulated_folders(RenameModel &model) {
  std::map<RenameFolder *, std::map<std::u16string, Filename *>> names;
  for (const auto &folder : model.folders) {
    if (!folder->entries) continue;
    for (const auto &entry : *folder->entries)
      names[folder.get()][entry->name_key] = entry.get();
  }
  Recorder recorder;
  rename_files(nullptr, model, recorder);
  std::size_t expected = 0;
  for_each_entry(model, [&](const Filename &entry) {
    if (entry.included && entry.status == Filename::Status::fine && entry.new_name != entry.name)
      ++expected;
  });
  if (model.overall_status == Filename::Status::fine && recorder.renames.size() != expected)
    fail("a valid new name is missing from the rename order");
  std::set<const Filename *> moved;
  for (const auto &entry : recorder.renames) {
    if (!moved.insert(entry.get()).second) fail("renamed twice", entry->name);
    auto &folder = names[entry->folder];
    const std::u16string target = upper_key(entry->new_name);
    const auto holder = folder.find(target);
    if (holder != folder.end() && holder->second != entry.get())
      fail("a rename meets a name in use", entry->new_name);
    folder.erase(entry->name_key);
    folder[target] = entry.get();
  }
}

// Every variant the dialog can show: the extension variants only with a
// common extension, the numbers-as-text ones only when there is a "#".
void check_variants_fit(RenameModel &model, const PatternVariants &all) {
  for (std::size_t index = 0; index < all.variants.size(); ++index) {
    if ((index & 1) && all.extension_empty) continue;
    if ((index & 2) && !all.has_number) continue;
    const PatternVariant &variant = all.variants[index];
    apply_include_filter(model, include_filter_for(variant));
    for (const auto &entry : model.selected) {
      if (!entry->included)
        fail("the filter leaves out a selected name", entry->name, variant.pattern_text);
      MatchResult result;
      if (!match_name_parts(split_for_variant(variant, *entry).matched, variant.parts, 0, result))
        fail("a selected name does not fit its pattern", entry->name, variant.pattern_text);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const Input input = read_input(data, size);
  tessaly_test::FakeFolderReader reader;
  std::vector<tessaly::platform::FolderEntry> listed, sub_listed;
  std::vector<std::u16string> paths;
  for (const auto &name : input.selected) {
    listed.push_back(input.folders.count(name) ? tessaly_test::folder(name)
                                               : tessaly_test::file(name, name.size()));
    paths.push_back(root + name);
  }
  for (const auto &name : input.unselected)
    listed.push_back(tessaly_test::file(name));
  if (!input.in_sub.empty()) {
    if (!std::any_of(listed.begin(), listed.end(),
                     [](auto &e) { return upper_key(e.name) == u"SUB"; }))
      listed.push_back(tessaly_test::folder(u"sub"));
    for (const auto &name : input.in_sub) {
      sub_listed.push_back(tessaly_test::file(name));
      paths.push_back(sub + name);
    }
  }
  reader.add(root, listed).add(sub, sub_listed);
  RenameModel model;
  build_rename_model(model, paths, reader);

  PatternVariants all = build_pattern_variants(model, fuzz_budget);
  check_variants_fit(model, all);

  // The dialog's choice of variant and its filter.
  const bool all_folders = !model.has_file;
  bool extension_changes = all_folders || input.extension_changes;
  bool numbers_as_text = input.numbers_as_text;
  if (all.extension_empty) extension_changes = false;
  if (!all.has_number) numbers_as_text = false;
  PatternVariant &variant = all.variants[variant_index(numbers_as_text, extension_changes)];
  apply_include_filter(model, include_filter_for(variant));
  for (auto &one : all.variants)
    refresh_part_minimums(one, model);
  number_rows(model, selected_rows(model));

  std::size_t typed = 0, settings = 0;
  for (auto &part : variant.parts) {
    if (part.kind == PatternPart::Kind::Text) {
      if (typed < input.typed.size()) set_typed_text(part, input.typed[typed++]);
    } else if (settings < input.settings.size()) {
      apply_settings(part, input.settings[settings++]);
    }
  }
  // Paste Names takes only lines a name can be.
  for (std::size_t row = 0; row < input.pasted.size() && row < model.selected.size(); ++row) {
    const std::u16string &name = input.pasted[row];
    if (name.empty() || name.size() > 255) continue;
    if (std::any_of(name.begin(), name.end(), forbidden)) continue;
    model.selected[row]->new_name = name;
    model.selected[row]->pasted = true;
  }

  recompute_new_names(model, variant);
  validate_overall(model);
  const std::u16string message = failure_message(count_failures(model));
  if (message.empty()) fail("no failure message");

  for_each_entry(model, [&](const Filename &entry) {
    if (!entry.included) {
      if (!entry.unselected && entry.status != Filename::Status::no_fit)
        fail("a selected name left out is shown as fine", entry.name);
      return;
    }
    if (entry.status == Filename::Status::fine && !acceptable(entry.new_name))
      fail("a new name Windows refuses is fine", entry.new_name);
    if (!entry.fits && entry.status != Filename::Status::no_fit)
      fail("a name that does not fit is shown as fitting", entry.name);
  });
  if (model.overall_status == Filename::Status::fine)
    for (const auto &entry : model.selected)
      if (!entry->included) fail("Rename would leave out a selected name", entry->name);
  if (model.overall_status == Filename::Status::fine) rename_on_simulated_folders(model);
  return 0;
}
