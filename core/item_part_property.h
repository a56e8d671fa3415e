// The property part: one shell property of an item, as the shell shows it or in a custom format.
#pragma once

#include "core/case_conversion.h"
#include "core/item_part.h"
#include "core/item_part_size_date.h"

#include <cstdint>
#include <string>

// Holds what is needed to write one shell property into the output: the property's name, a
// custom-format switch and the choices for each kind of value. The choices are independent fields;
// setting one neither checks nor resets another, so a part can carry a date format while its value
// type is Numeric. The date and size formats are borrowed from ItemPartDate and ItemPartSize.
// PropertyValue is only named here, since it is passed by reference; code that calls
// format_raw_value with a value needs its full definition.
class PropertyValue;

class ItemPartProperty final : public ItemPartBase {
public:
  // The underlying type is fixed to int, so a cast from an int outside 0 to 6 is still a valid
  // ValueType; code that switches on it must allow for such values.
  enum ValueType : int {
    Default = 0,
    Numeric = 1,
    DateTime = 2,
    String = 3,
    Boolean = 4,
    SizeValue = 5,
    Duration = 6,
  };

  enum BooleanFormat : int {
    YesNo = 0,
    TrueFalse = 1,
    OneZero = 2,
  };

  ItemPartProperty() = default;
  explicit ItemPartProperty(std::u16string property_name);
  explicit ItemPartProperty(const boost::json::object &json);
  ItemPartProperty(const ItemPartProperty &) = default;
  ItemPartProperty &operator=(const ItemPartProperty &) = default;
  // Not defaulted, unlike the copy operations: a new field is copied without further work, but has
  // to be added to the comparison by hand.
  bool operator==(const ItemPartProperty &other) const;

  boost::json::object to_json() const override;
  Type type() const override { return Property; }
  std::unique_ptr<ItemPartBase> clone() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;

  // Appends the custom-format text of the item's raw property value.
  void format_value(GenerateContext &context, NVItemBase &item) const;
  // The custom-format text of a raw value (empty when it does not convert).
  std::u16string format_raw_value(const PropertyValue &value) const;

  // The value type proposed for a property of this VARTYPE and canonical name.
  static ValueType default_value_type(std::uint16_t var_type, const std::u16string &property_name);

  const std::u16string &property_name() const { return property_name_; }
  void set_property_name(std::u16string name) { property_name_ = std::move(name); }
  bool custom_format() const { return custom_format_; }
  void set_custom_format(bool custom) { custom_format_ = custom; }
  ValueType value_type() const { return value_type_; }
  // Stores the type alone. It does not turn custom_format_ on, which starts false and has its own
  // setter.
  void set_value_type(ValueType type) { value_type_ = type; }
  bool add_thousands_separator() const { return add_thousands_separator_; }
  void set_add_thousands_separator(bool add) { add_thousands_separator_ = add; }
  ItemPartDate::DateFormat date_format() const { return date_format_; }
  void set_date_format(ItemPartDate::DateFormat format) { date_format_ = format; }
  bool add_leading_zeros() const { return add_leading_zeros_; }
  void set_add_leading_zeros(bool add) { add_leading_zeros_ = add; }
  BooleanFormat boolean_format() const { return boolean_format_; }
  void set_boolean_format(BooleanFormat format) { boolean_format_ = format; }
  CaseType case_type() const { return case_type_; }
  void set_case_type(CaseType type) { case_type_ = type; }
  ItemPartSize::SizeFormat size_format() const { return size_format_; }
  void set_size_format(ItemPartSize::SizeFormat format) { size_format_ = format; }
  bool round_to_seconds() const { return round_to_seconds_; }
  void set_round_to_seconds(bool round) { round_to_seconds_ = round; }

private:
  std::u16string property_name_;
  bool custom_format_ = false;
  ValueType value_type_ = Default;
  bool add_thousands_separator_ = false;
  // Starts at the same format as ItemPartDate's own default.
  ItemPartDate::DateFormat date_format_ = ItemPartDate::ShortDate;
  bool add_leading_zeros_ = false;
  BooleanFormat boolean_format_ = YesNo;
  CaseType case_type_ = static_cast<CaseType>(0);
  ItemPartSize::SizeFormat size_format_ = ItemPartSize::Bytes;
  bool round_to_seconds_ = false;
};
