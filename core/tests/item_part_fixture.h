// Helpers of the item-part tests: a recording runner, a stand-in for the command's side of the
// folder-contents parts, hand-built item trees and JSON shorthands.
#pragma once

#include "core/folder_contents_source.h"
#include "core/item_filter.h"
#include "core/item_part.h"
#include "core/items.h"
#include "core/pelorin_runner.h"

#include <boost/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace item_part_test {

// Records what a run reports and aborts once told to.
class RecordingRunner : public PelorinRunner {
public:
  bool aborted() override { return abort_after_checks >= 0 && checks++ >= abort_after_checks; }
  void scanning_folder(const std::u16string &path) override { scanned.push_back(path); }
  void status(const std::u16string &text) override { statuses.push_back(text); }
  void unread(Unread what, const std::u16string &path, const std::string &) override {
    if (what == Unread::Name) unwritten_names.push_back(path);
  }

  // -1: never abort; n: the test after n earlier tests answers true.
  int abort_after_checks = -1;
  int checks = 0;
  std::vector<std::u16string> scanned;
  std::vector<std::u16string> statuses;
  std::vector<std::u16string> unwritten_names; // the items' full paths
};

// The command's side as the stored text command gives it: part lists, separator and filters.
class StubCommand : public FolderContentsSource {
public:
  const std::u16string &separator() const override { return separator_text; }
  ItemFilter *enabled_file_filter() override { return file_filter_on ? &file_filter : nullptr; }
  ItemFilter *enabled_folder_filter() override {
    return folder_filter_on ? &folder_filter : nullptr;
  }
  const ItemPartsList &parts_for_item(const NVItemBase &item) const override {
    return folders_have_own_parts && item.is_folder() ? folder_parts : file_parts;
  }
  void generate_item(GenerateContext &context, NVItemBase &item, int depth) override {
    for (const auto &part : parts_for_item(item)) {
      part->generate(context, item, depth);
      if (context.runner->aborted()) return;
    }
  }

  std::u16string separator_text = u"\n";
  ItemPartsList file_parts;
  ItemPartsList folder_parts;
  bool folders_have_own_parts = true;
  ItemFilter file_filter;
  ItemFilter folder_filter;
  bool file_filter_on = false;
  bool folder_filter_on = false;
};

// A tree of items made by hand, without the file system: a root, top-level folders and the
// folders and files below them. Files are linked to their parent but not entered in its map.
class ItemTree {
public:
  ItemTree() : root_(std::make_shared<NVItemFolder>(std::u16string())) {}

  // The folder at a backslash path below the root ("C:\Docs", "\\srv\share"), made on the
  // way; a leading "\\srv" is one top-level folder, as the items set names servers.
  NVItemFolder &folder(const std::u16string &path) {
    NVItemFolder *at = root_.get();
    std::size_t from = 0;
    std::u16string prefix;
    if (path.rfind(u"\\\\", 0) == 0) {
      prefix = u"\\\\";
      from = 2;
    }
    while (from <= path.size()) {
      auto end = path.find(u'\\', from);
      if (end == std::u16string::npos) end = path.size();
      const std::u16string name = prefix + path.substr(from, end - from);
      prefix.clear();
      if (!name.empty()) {
        auto child = at->find_child(name);
        at = child ? static_cast<NVItemFolder *>(child.get()) : at->add_folder(name).get();
      }
      from = end + 1;
    }
    return *at;
  }

  // A file (or, with folder_flag 1, an unlisted folder item) below the folder path.
  NVItemBase &item(const std::u16string &folder_path, const std::u16string &name,
                   std::uint64_t size = 0, std::int32_t folder_flag = 0, bool link = false) {
    NVItemInfo info(name, 0, 0, 0, size, folder_flag, link);
    std::shared_ptr<NVItemBase> made = NVItemBase::create(info);
    made->set_parent(&folder(folder_path));
    owned_.push_back(made);
    return *made;
  }

  // A file with the three file times.
  NVItemBase &timed_file(std::uint64_t modified, std::uint64_t created, std::uint64_t accessed) {
    NVItemInfo info(u"t.txt", modified, created, accessed, 0, 0, false);
    std::shared_ptr<NVItemBase> made = NVItemBase::create(info);
    made->set_parent(&folder(u"C:"));
    owned_.push_back(made);
    return *made;
  }

private:
  std::shared_ptr<NVItemFolder> root_;
  std::vector<std::shared_ptr<NVItemBase>> owned_;
};

inline boost::json::object parse_object(const char *text) {
  return boost::json::parse(text).as_object();
}

// The text a part writes for an item in a fresh context.
inline std::u16string render(const ItemPartBase &part, NVItemBase &item, int depth = 0,
                             FolderContentsSource *command = nullptr) {
  RecordingRunner runner;
  GenerateContext context(command, &runner);
  part.generate(context, item, depth);
  return context.output;
}

// The keys of a JSON object in the order they are written.
inline std::vector<std::string> keys_of(const boost::json::object &json) {
  std::vector<std::string> keys;
  for (const auto &member : json)
    keys.emplace_back(member.key());
  return keys;
}

// The runtime-error text a call throws, or "no error".
template <typename Call> std::string error_of(Call call) {
  try {
    call();
  } catch (const std::exception &error) {
    return error.what();
  }
  return "no error";
}

} // namespace item_part_test
