// Helpers of the multi-rename tests: folder listings made by hand, models
// built from them, and parsed patterns.
#pragma once

#include "multirename/pattern_parts.h"
#include "multirename/rename_model.h"

#include <map>
#include <string>
#include <vector>

namespace tessaly_test {

using tessaly::platform::FolderEntry;

inline FolderEntry file(std::u16string name, std::uint64_t size = 0, std::uint64_t written = 0) {
  FolderEntry entry;
  entry.name = std::move(name);
  entry.size = size;
  entry.last_write_time = written;
  return entry;
}

inline FolderEntry folder(std::u16string name) {
  FolderEntry entry;
  entry.name = std::move(name);
  entry.attributes = tessaly::platform::attribute_directory;
  return entry;
}

// Listings by upper-cased folder path; a folder it does not hold cannot be listed.
class FakeFolderReader : public tessaly::FolderReader {
public:
  FakeFolderReader &add(const std::u16string &path, std::vector<FolderEntry> entries) {
    folders_[tessaly::upper_key(path)] = std::move(entries);
    return *this;
  }
  std::optional<std::vector<FolderEntry>> list(const std::u16string &path) override {
    ++lists;
    auto found = folders_.find(tessaly::upper_key(path));
    if (found == folders_.end()) return std::nullopt;
    return found->second;
  }
  int lists = 0;

private:
  std::map<std::u16string, std::vector<FolderEntry>> folders_;
};

// A folder C:\F\ holding the named files, all of them selected.
inline void select_files(tessaly::RenameModel &model, const std::vector<std::u16string> &names,
                         const std::vector<std::u16string> &others = {}) {
  FakeFolderReader reader;
  std::vector<FolderEntry> entries;
  std::vector<std::u16string> paths;
  for (const auto &name : names) {
    entries.push_back(file(name));
    paths.push_back(u"C:\\F\\" + name);
  }
  for (const auto &name : others)
    entries.push_back(file(name));
  reader.add(u"C:\\F\\", entries);
  tessaly::build_rename_model(model, paths, reader);
}

inline std::shared_ptr<tessaly::Filename> entry_named(const tessaly::RenameModel &model,
                                                      const std::u16string &name) {
  for (const auto &folder : model.folders)
    if (folder->entries)
      for (const auto &entry : *folder->entries)
        if (entry->name == name) return entry;
  return nullptr;
}

// The variant that a pattern text parses into.
inline tessaly::PatternVariant parse(const std::u16string &text,
                                     const std::u16string &extension = u"",
                                     tessaly::PatternMode mode = tessaly::PatternMode::Stems) {
  tessaly::PatternVariant variant;
  tessaly::parse_name_pattern(text, extension, mode, variant);
  return variant;
}

} // namespace tessaly_test
