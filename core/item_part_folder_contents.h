// Folder-contents parts: a listing of a folder's files or subfolders, written with the command's
// own part lists, indented and framed by texts of the user's choice.
#pragma once

#include "core/item_part.h"

#include <string>

class ItemFilter;

class ItemPartFolderContents : public ItemPartBase {
public:
  enum ContentsType : int {
    Files = 0,
    Subfolders = 1,
  };

  // Listings nest at most this deep; deeper folders are not listed.
  static constexpr int max_depth = 1024;

  boost::json::object to_json() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;
  virtual ContentsType contents_type() const = 0;

  const std::u16string &indent_text() const { return indent_text_; }
  void set_indent_text(std::u16string text) { indent_text_ = std::move(text); }
  const std::u16string &start_text() const { return start_text_; }
  void set_start_text(std::u16string text) { start_text_ = std::move(text); }
  const std::u16string &end_text() const { return end_text_; }
  void set_end_text(std::u16string text) { end_text_ = std::move(text); }

  // Whether an entry of the listed folder goes into the listing: by contents type, then by the
  // command's enabled filter for its kind (a null command filters by kind only).
  bool accepts(FolderContentsSource *command, const NVItemBase &item) const;

protected:
  ItemPartFolderContents() = default;
  explicit ItemPartFolderContents(const boost::json::object &json);
  ItemPartFolderContents(const ItemPartFolderContents &) = default;
  ItemPartFolderContents &operator=(const ItemPartFolderContents &) = default;
  bool same_texts(const ItemPartFolderContents &other) const;

private:
  std::u16string indent_text_;
  std::u16string start_text_;
  std::u16string end_text_;
};

class ItemPartFolderFiles final : public ItemPartFolderContents {
public:
  ItemPartFolderFiles() = default;
  explicit ItemPartFolderFiles(const boost::json::object &json) : ItemPartFolderContents(json) {}
  ItemPartFolderFiles(const ItemPartFolderFiles &) = default;
  ItemPartFolderFiles &operator=(const ItemPartFolderFiles &) = default;
  bool operator==(const ItemPartFolderFiles &other) const { return same_texts(other); }

  Type type() const override { return FolderFiles; }
  std::unique_ptr<ItemPartBase> clone() const override;
  ContentsType contents_type() const override { return Files; }
};

class ItemPartFolderSubfolders final : public ItemPartFolderContents {
public:
  ItemPartFolderSubfolders() = default;
  explicit ItemPartFolderSubfolders(const boost::json::object &json)
      : ItemPartFolderContents(json) {}
  ItemPartFolderSubfolders(const ItemPartFolderSubfolders &) = default;
  ItemPartFolderSubfolders &operator=(const ItemPartFolderSubfolders &) = default;
  bool operator==(const ItemPartFolderSubfolders &other) const { return same_texts(other); }

  Type type() const override { return FolderSubfolders; }
  std::unique_ptr<ItemPartBase> clone() const override;
  ContentsType contents_type() const override { return Subfolders; }
};
