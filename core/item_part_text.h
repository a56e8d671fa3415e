// The text part (a fixed text) and the name part (the item's name, stem, extension or selector
// part).
#pragma once

#include "core/case_conversion.h"
#include "core/item_part.h"

#include <string>

// Declares two parts that share the ItemPartBase interface: one that repeats a stored text for
// every item, and one that derives its text from the item. The name part's output is set by three
// fields: the name type picks the source, the index matters only for SelectorPart, and the case
// type is applied last. Setters store values unchecked, so a bad name type surfaces only when the
// part is saved, where the conversion to a string throws.
class ItemPartText final : public ItemPartBase {
public:
  ItemPartText() = default;
  explicit ItemPartText(std::u16string text);
  explicit ItemPartText(const boost::json::object &json);
  ItemPartText(const ItemPartText &) = default;
  ItemPartText &operator=(const ItemPartText &) = default;
  bool operator==(const ItemPartText &other) const { return text_ == other.text_; }

  boost::json::object to_json() const override;
  Type type() const override { return Text; }
  std::unique_ptr<ItemPartBase> clone() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;

  const std::u16string &text() const { return text_; }
  // Taken by value and moved in, so a temporary string costs no copy.
  void set_text(std::u16string text) { text_ = std::move(text); }

private:
  std::u16string text_;
};

class ItemPartName final : public ItemPartBase {
public:
  // Apart from SelectorPart, these can be worked out from the name alone, which is why select can
  // be static.
  enum NameType : int {
    FullName = 0,
    NameNoExt = 1,
    ExtOnly = 2,
    SelectorPart = 3,
  };

  ItemPartName() = default;
  explicit ItemPartName(const boost::json::object &json);
  ItemPartName(const ItemPartName &) = default;
  ItemPartName &operator=(const ItemPartName &) = default;
  bool operator==(const ItemPartName &other) const;

  boost::json::object to_json() const override;
  Type type() const override { return Name; }
  std::unique_ptr<ItemPartBase> clone() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;

  NameType name_type() const { return name_type_; }
  void set_name_type(NameType type) { name_type_ = type; }
  int selector_part_index() const { return selector_part_index_; }
  // The index is saved to JSON only while the name type is SelectorPart; set under another type,
  // it is lost on reload.
  void set_selector_part_index(int index) { selector_part_index_ = index; }
  CaseType case_type() const { return case_type_; }
  void set_case_type(CaseType type) { case_type_ = type; }

  // Throw "Unknown ItemPartName::NameType ..." for a name or value outside the table.
  static NameType name_type_from_string(std::string_view name);
  static std::string name_type_to_string(NameType type);

  // The text the part writes for a name, before the case conversion.
  static std::u16string select(std::u16string_view name, NameType type);

private:
  NameType name_type_ = FullName;
  int selector_part_index_ = 0;
  CaseType case_type_ = static_cast<CaseType>(0);
};
