// The path part: full path, parent path, path without drive, drive, drive letter or link target.
#pragma once

#include "core/case_conversion.h"
#include "core/item_part.h"

#include <string>

class ItemPartPath final : public ItemPartBase {
public:
  enum PathType : int {
    FullPath = 0,
    PathToParentFolder = 1,
    PathNoDrive = 2,
    DriveOnly = 3,
    DriveLetterOnly = 4,
    LinkTarget = 5,
  };

  ItemPartPath() = default;
  explicit ItemPartPath(const boost::json::object &json);
  ItemPartPath(const ItemPartPath &) = default;
  ItemPartPath &operator=(const ItemPartPath &) = default;
  bool operator==(const ItemPartPath &other) const;

  boost::json::object to_json() const override;
  Type type() const override { return Path; }
  std::unique_ptr<ItemPartBase> clone() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;

  PathType path_type() const { return path_type_; }
  void set_path_type(PathType type) { path_type_ = type; }
  bool limit_num_parents() const { return limit_num_parents_; }
  void set_limit_num_parents(bool limit) { limit_num_parents_ = limit; }
  int num_parents() const { return num_parents_; }
  void set_num_parents(int count) { num_parents_ = count; }
  const std::u16string &separator_text() const { return separator_text_; }
  // An empty separator becomes a backslash.
  void set_separator_text(std::u16string text) {
    separator_text_ = ensure_separator(std::move(text));
  }
  CaseType case_type() const { return case_type_; }
  void set_case_type(CaseType type) { case_type_ = type; }

  static PathType path_type_from_string(std::string_view name);
  static std::string path_type_to_string(PathType type);
  static std::u16string ensure_separator(std::u16string text);

  // The text the part writes for the item (empty when it has nothing to say).
  std::u16string path_text(const NVItemBase &item) const;

private:
  // The limit of names in the item's own path (0: no limit).
  int own_limit() const;

  PathType path_type_ = FullPath;
  bool limit_num_parents_ = false;
  int num_parents_ = 1;
  std::u16string separator_text_ = u"\\";
  CaseType case_type_ = static_cast<CaseType>(0);
};
