// The property part.
#include "core/item_part_property.h"

#include "core/date_time_text.h"
#include "core/item_part_json.h"
#include "core/items.h"
#include "core/number_text.h"
#include "core/shell_property.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace json = item_part_json;

namespace {

constexpr json::EnumName value_types[] = {
    {ItemPartProperty::Default, "default"},   {ItemPartProperty::Numeric, "numeric"},
    {ItemPartProperty::DateTime, "datetime"}, {ItemPartProperty::String, "string"},
    {ItemPartProperty::Boolean, "boolean"},   {ItemPartProperty::SizeValue, "size"},
    {ItemPartProperty::Duration, "duration"},
};

constexpr json::EnumName boolean_formats[] = {
    {ItemPartProperty::YesNo, "yes-no"},
    {ItemPartProperty::TrueFalse, "true-false"},
    {ItemPartProperty::OneZero, "one-zero"},
};

// VARTYPE values the proposal of a value type looks at.
enum : std::uint16_t {
  vt_i2 = 2,
  vt_i4 = 3,
  vt_r4 = 4,
  vt_r8 = 5,
  vt_bstr = 8,
  vt_bool = 11,
  vt_ui2 = 18,
  vt_ui4 = 19,
  vt_i8 = 20,
  vt_ui8 = 21,
  vt_int = 22,
  vt_uint = 23,
  vt_lpstr = 30,
  vt_lpwstr = 31,
  vt_filetime = 64,
  vt_type_mask = 0x0FFF,
};

// Reading never fails on a name: one outside its table means the table's first value.
template <typename Enum>
Enum lenient(std::span<const json::EnumName> table, const boost::json::value &value) {
  return static_cast<Enum>(json::enum_value(table, json::as_string(value)).value_or(0));
}

// The name to write; a value outside the table is written as the table's first name.
const char *name_or_first(std::span<const json::EnumName> table, int id) {
  const char *name = json::enum_name(table, id);
  return name ? name : table.front().name;
}

std::u16string ascii_text(const char *begin, const char *end) {
  return std::u16string(begin, end);
}

// Plain decimal, or grouped by the locale; the same digits in both builds.
std::u16string integer_text(std::int64_t value, bool thousands) {
  if (thousands) return format_with_thousands(value);
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return ascii_text(buffer.data(), result.ptr);
}

// Fixed-point text with the given decimals, trailing zeros after the point removed (and the
// point itself when nothing follows it).
std::u16string trimmed_fixed(double value, int decimals) {
  std::array<char, 400> buffer{}; // room for the largest double written in full
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  std::u16string text = ascii_text(buffer.data(), result.ptr);
  if (text.find(u'.') != std::u16string::npos) {
    while (!text.empty() && text.back() == u'0')
      text.pop_back();
    if (!text.empty() && text.back() == u'.') text.pop_back();
  }
  return text;
}

// Nearest whole second of a count of 100 ns units, halves away from zero for positive values.
std::int64_t rounded_seconds(std::int64_t units) {
  constexpr std::int64_t second = 10'000'000;
  if (units >= 0) return units / second + (units % second >= second / 2 ? 1 : 0);
  return (units + second / 2) / second;
}

std::u16string size_text(std::int64_t value, ItemPartSize::SizeFormat format, bool thousands) {
  if (value >= 0)
    return ItemPartSize::format_size(static_cast<std::uint64_t>(value), format, thousands);
  // A property can hold a negative size: the fixed units keep the truncating division, and
  // "auto" writes it in bytes, as it is below 1,024.
  if (format >= ItemPartSize::KBytes && format <= ItemPartSize::TBytes) {
    const std::int64_t unit = std::int64_t{1} << (10 * format);
    return integer_text((value + unit - 1) / unit, thousands);
  }
  return integer_text(value, thousands) + (format == ItemPartSize::Auto ? u"B" : u"");
}

// FILETIME to calendar fields without a time-zone step (the value is already local), as
// FileTimeToSystemTime does; false for values that call refuses.
bool file_time_to_calendar(std::uint64_t file_time, SystemTime &out) {
  if (file_time >= 0x8000000000000000ULL) return false;
  constexpr std::uint64_t units_per_day = 864'000'000'000ULL;
  const std::uint64_t days = file_time / units_per_day;
  std::uint64_t rest = file_time % units_per_day;
  out.milliseconds = static_cast<std::uint16_t>(rest / 10'000 % 1000);
  rest /= 10'000'000;
  out.second = static_cast<std::uint16_t>(rest % 60);
  out.minute = static_cast<std::uint16_t>(rest / 60 % 60);
  out.hour = static_cast<std::uint16_t>(rest / 3600);
  // 1601-01-01 was a Monday.
  out.day_of_week = static_cast<std::uint16_t>((days + 1) % 7);
  // Days to a civil date (proleptic Gregorian), in 400-year eras that start on 1 March.
  const std::int64_t z = static_cast<std::int64_t>(days) - 134774 + 719468; // from 0000-03-01
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  out.day = static_cast<std::uint16_t>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<std::uint16_t>(month);
  out.year = static_cast<std::uint16_t>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return true;
}

std::u16string numeric_text(double value, bool thousands) {
  // Range first: converting a double outside the 64-bit range (or NaN) to an integer is
  // undefined, so only values inside it are tested for being whole.
  constexpr double two_to_63 = 9223372036854775808.0;
  if (std::isfinite(value) && value >= -two_to_63 && value < two_to_63) {
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value) return integer_text(whole, thousands);
  }
  return trimmed_fixed(value, 6);
}

} // namespace

ItemPartProperty::ItemPartProperty(std::u16string property_name)
    : property_name_(std::move(property_name)) {}

ItemPartProperty::ItemPartProperty(const boost::json::object &json)
    : property_name_(json::as_text(json::required(json, "property-name"))) {
  if (const auto *v = json::optional(json, "custom-format")) custom_format_ = json::as_bool(*v);
  if (const auto *v = json::optional(json, "value-type"))
    value_type_ = lenient<ValueType>(value_types, *v);
  if (const auto *v = json::optional(json, "add-thousands-separator"))
    add_thousands_separator_ = json::as_bool(*v);
  if (const auto *v = json::optional(json, "date-format")) {
    date_format_ = ItemPartDate::ShortDate;
    ItemPartDate::find_date_format(json::as_string(*v), date_format_);
  }
  if (const auto *v = json::optional(json, "add-leading-zeros"))
    add_leading_zeros_ = json::as_bool(*v);
  if (const auto *v = json::optional(json, "boolean-format"))
    boolean_format_ = lenient<BooleanFormat>(boolean_formats, *v);
  if (const auto *v = json::optional(json, "case-type"))
    case_type_ = case_type_from_string(json::as_string(*v));
  if (const auto *v = json::optional(json, "size-format")) {
    size_format_ = ItemPartSize::Bytes;
    ItemPartSize::find_size_format(json::as_string(*v), size_format_);
  }
  if (const auto *v = json::optional(json, "round-to-seconds"))
    round_to_seconds_ = json::as_bool(*v);
}

bool ItemPartProperty::operator==(const ItemPartProperty &other) const {
  return property_name_ == other.property_name_ && custom_format_ == other.custom_format_ &&
         value_type_ == other.value_type_ &&
         add_thousands_separator_ == other.add_thousands_separator_ &&
         date_format_ == other.date_format_ && add_leading_zeros_ == other.add_leading_zeros_ &&
         boolean_format_ == other.boolean_format_ && case_type_ == other.case_type_ &&
         size_format_ == other.size_format_ && round_to_seconds_ == other.round_to_seconds_;
}

boost::json::object ItemPartProperty::to_json() const {
  boost::json::object out;
  out["property-name"] = json::text_value(property_name_);
  if (!custom_format_) return out;
  out["custom-format"] = true;
  out["value-type"] = name_or_first(value_types, value_type_);
  const char *date_name = ItemPartDate::date_format_name(date_format_);
  // A value type outside the table was written as "default", which stores nothing more.
  switch (json::enum_name(value_types, value_type_) ? value_type_ : Default) {
  case Numeric:
    out["add-thousands-separator"] = add_thousands_separator_;
    break;
  case DateTime:
    out["date-format"] =
        date_name ? date_name : ItemPartDate::date_format_name(ItemPartDate::ShortDate);
    out["add-leading-zeros"] = add_leading_zeros_;
    break;
  case String:
    out["case-type"] = case_type_to_string(case_type_);
    break;
  case Boolean:
    out["boolean-format"] = name_or_first(boolean_formats, boolean_format_);
    break;
  case SizeValue:
    out["size-format"] = ItemPartSize::size_format_name(size_format_)
                             ? ItemPartSize::size_format_name(size_format_)
                             : ItemPartSize::size_format_name(ItemPartSize::Bytes);
    out["add-thousands-separator"] = add_thousands_separator_;
    break;
  case Duration:
    out["add-thousands-separator"] = add_thousands_separator_;
    out["round-to-seconds"] = round_to_seconds_;
    break;
  default:
    break;
  }
  return out;
}

std::unique_ptr<ItemPartBase> ItemPartProperty::clone() const {
  return std::make_unique<ItemPartProperty>(*this);
}

void ItemPartProperty::generate(GenerateContext &context, NVItemBase &item, int) const {
  // The name and path properties show the item's name as the parts of its
  // own do.
  const std::size_t start = context.output.size();
  if (!custom_format_ || value_type_ == Default)
    context.append(item.get_property(property_name_));
  else
    format_value(context, item);
  context.keep_shown_names(start, item);
}

void ItemPartProperty::format_value(GenerateContext &context, NVItemBase &item) const {
  PropertyValue value;
  if (!read_property_value(item.full_path(), property_name_, value)) return;
  context.append(format_raw_value(value));
}

std::u16string ItemPartProperty::format_raw_value(const PropertyValue &value) const {
  switch (value_type_) {
  case Numeric: {
    const auto number = value.to_double();
    return number ? numeric_text(*number, add_thousands_separator_) : std::u16string();
  }
  case DateTime: {
    const auto time = value.to_local_file_time();
    SystemTime local;
    if (!time || !file_time_to_calendar(*time, local)) return {};
    return format_date_time(local, date_format_, add_leading_zeros_);
  }
  case String: {
    std::u16string text = value.to_string().value_or(std::u16string());
    CaseConverter(case_type_).apply(text);
    return text;
  }
  case Boolean: {
    const auto flag = value.to_boolean();
    if (!flag) return {};
    switch (boolean_format_) {
    case YesNo:
      return *flag ? u"Yes" : u"No";
    case TrueFalse:
      return *flag ? u"True" : u"False";
    case OneZero:
      return *flag ? u"1" : u"0";
    default:
      return {};
    }
  }
  case SizeValue: {
    const auto bytes = value.to_int64();
    return bytes ? size_text(*bytes, size_format_, add_thousands_separator_) : std::u16string();
  }
  case Duration: {
    const auto units = value.to_int64();
    if (!units) return {};
    if (round_to_seconds_) return integer_text(rounded_seconds(*units), add_thousands_separator_);
    return trimmed_fixed(static_cast<double>(*units) / 10'000'000.0, 7);
  }
  default:
    return {};
  }
}

void ItemPartProperty::assign(const ItemPartBase &other) {
  assign_same(*this, other);
}

bool ItemPartProperty::equals(const ItemPartBase &other) const {
  return equals_same(*this, other);
}

ItemPartProperty::ValueType ItemPartProperty::default_value_type(std::uint16_t var_type,
                                                                 const std::u16string &name) {
  if (name == u"System.Size" || name == u"System.FileAllocationSize") return SizeValue;
  if (name == u"System.Media.Duration") return Duration;
  switch (var_type & vt_type_mask) {
  case vt_i2:
  case vt_i4:
  case vt_r4:
  case vt_r8:
  case vt_ui2:
  case vt_ui4:
  case vt_i8:
  case vt_ui8:
  case vt_int:
  case vt_uint:
    return Numeric;
  case vt_bstr:
  case vt_lpstr:
  case vt_lpwstr:
    return String;
  case vt_bool:
    return Boolean;
  case vt_filetime:
    return DateTime;
  default:
    return Default;
  }
}
