// The size part (a file's size in a unit) and the date part (one of the item's file times).
#pragma once

#include "core/date_time_text.h"
#include "core/item_part.h"

#include <cstdint>
#include <string>

class ItemPartSize final : public ItemPartBase {
public:
  enum SizeFormat : int {
    Bytes = 0,
    KBytes = 1,
    MBytes = 2,
    GBytes = 3,
    TBytes = 4,
    Auto = 5,
  };

  ItemPartSize() = default;
  explicit ItemPartSize(const boost::json::object &json);
  ItemPartSize(const ItemPartSize &) = default;
  ItemPartSize &operator=(const ItemPartSize &) = default;
  bool operator==(const ItemPartSize &other) const;

  boost::json::object to_json() const override;
  Type type() const override { return Size; }
  std::unique_ptr<ItemPartBase> clone() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;

  SizeFormat size_format() const { return size_format_; }
  void set_size_format(SizeFormat format) { size_format_ = format; }
  bool add_thousands_separator() const { return add_thousands_separator_; }
  void set_add_thousands_separator(bool add) { add_thousands_separator_ = add; }

  static SizeFormat size_format_from_string(std::string_view name);
  static std::string size_format_to_string(SizeFormat format);
  // The row of the table, or null when the value or name is not in it.
  static const char *size_format_name(int format);
  static bool find_size_format(std::string_view name, SizeFormat &format);

  // A byte count as the part writes it: rounded up to the format's unit, the unit letter
  // after it in "auto", grouped by the locale when asked.
  static std::u16string format_size(std::uint64_t bytes, SizeFormat format, bool thousands);

private:
  SizeFormat size_format_ = Bytes;
  bool add_thousands_separator_ = false;
};

class ItemPartDate final : public ItemPartBase {
public:
  enum DateType : int {
    Modified = 0,
    Created = 1,
    Accessed = 2,
  };

  // The formats live with the date text; the part names them as its own.
  using DateFormat = date_text::DateFormat;
  using enum date_text::DateFormat;

  ItemPartDate() = default;
  explicit ItemPartDate(const boost::json::object &json);
  ItemPartDate(const ItemPartDate &) = default;
  ItemPartDate &operator=(const ItemPartDate &) = default;
  bool operator==(const ItemPartDate &other) const;

  boost::json::object to_json() const override;
  Type type() const override { return Date; }
  std::unique_ptr<ItemPartBase> clone() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;

  DateType date_type() const { return date_type_; }
  void set_date_type(DateType type) { date_type_ = type; }
  DateFormat date_format() const { return date_format_; }
  void set_date_format(DateFormat format) { date_format_ = format; }
  bool add_leading_zeros() const { return add_leading_zeros_; }
  void set_add_leading_zeros(bool add) { add_leading_zeros_ = add; }

  // Whether the format is one that the leading-zeros choice changes.
  bool supports_leading_zeros() const { return supports_leading_zeros(date_format_); }
  static bool supports_leading_zeros(DateFormat format);

  static DateType date_type_from_string(std::string_view name);
  static std::string date_type_to_string(DateType type);
  // Strict conversions; the property part has lenient ones of its own.
  static DateFormat date_format_from_string(std::string_view name);
  static std::string date_format_to_string(DateFormat format);
  // The row of the 21-name table, or null when the value or name is not in it.
  static const char *date_format_name(DateFormat format);
  static bool find_date_format(std::string_view name, DateFormat &format);

private:
  DateType date_type_ = Modified;
  DateFormat date_format_ = ShortDate;
  bool add_leading_zeros_ = false;
};
