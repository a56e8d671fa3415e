// The size and date parts.
#include "core/item_part_size_date.h"

#include "core/date_time_text.h"
#include "core/item_part_json.h"
#include "core/items.h"
#include "core/number_text.h"
#include "core/platform/locale_text.h"

#include <stdexcept>

namespace json = item_part_json;

namespace {

// Writes a file's size or one of its times into the generated output, and converts both parts to
// and from JSON. The tables here pair each enumerator with its JSON name and serve both
// directions, so loading and saving agree. A size is rounded up to its unit and written as a
// number; a date is turned into local time and formatted, with recent texts kept in the
// GenerateContext for reuse. Lookups come in two kinds: the find and name functions report a miss,
// while the from_string and to_string functions throw.
constexpr json::EnumName size_formats[] = {
    {ItemPartSize::Bytes, "bytes"},   {ItemPartSize::KBytes, "kbytes"},
    {ItemPartSize::MBytes, "mbytes"}, {ItemPartSize::GBytes, "gbytes"},
    {ItemPartSize::TBytes, "tbytes"}, {ItemPartSize::Auto, "auto"},
};

constexpr json::EnumName date_types[] = {
    {ItemPartDate::Modified, "modified"},
    {ItemPartDate::Created, "created"},
    {ItemPartDate::Accessed, "accessed"},
};

// A format without a row here can be neither loaded nor saved: date_format_name gives null for it
// and date_format_to_string throws.
constexpr json::EnumName date_formats[] = {
    {ItemPartDate::ShortDate, "short-date"},
    {ItemPartDate::LongDate, "long-date"},
    {ItemPartDate::ShortDateTime, "short-date-time"},
    {ItemPartDate::LongDateTime, "long-date-time"},
    {ItemPartDate::IsoDateTime, "iso-date-time"},
    {ItemPartDate::IsoDateTimeFilename, "iso-date-time-filename"},
    {ItemPartDate::Year4, "year-4"},
    {ItemPartDate::Year2, "year-2"},
    {ItemPartDate::MonthFull, "month-full"},
    {ItemPartDate::MonthAbr, "month-abr"},
    {ItemPartDate::MonthDigits, "month-digits"},
    {ItemPartDate::DateDigits, "date-digits"},
    {ItemPartDate::DayFull, "day-full"},
    {ItemPartDate::DayAbr, "day-abr"},
    {ItemPartDate::Day0To6, "day-0-6"},
    {ItemPartDate::Day1To7, "day-1-7"},
    {ItemPartDate::Hour24, "hour-24"},
    {ItemPartDate::Hour12, "hour-12"},
    {ItemPartDate::Min, "min"},
    {ItemPartDate::Sec, "sec"},
    {ItemPartDate::AmPm, "am-pm"},
};

constexpr std::uint64_t kib = 1024;

// Rounds up without the overflow of (s + unit - 1) / unit near 2^64.
std::uint64_t divide_rounding_up(std::uint64_t bytes, std::uint64_t unit) {
  // With a unit of 1024, 0 gives 0, 1024 gives 1 and 1025 gives 1 + 1 = 2. The unit must not be
  // zero.
  return bytes / unit + (bytes % unit != 0 ? 1 : 0);
}

std::u16string decimal(std::uint64_t number, bool thousands) {
  return thousands ? format_with_thousands(number) : format_zero_padded(number, 0);
}

} // namespace

// ---- ItemPartSize ----

ItemPartSize::ItemPartSize(const boost::json::object &json)
    : size_format_(size_format_from_string(json::as_string(json::required(json, "size-format")))) {
  // A missing key leaves the member at its default, false; size-format has no such fallback.
  if (const auto *value = json::optional(json, "add-thousands-separator"))
    add_thousands_separator_ = json::as_bool(*value);
}

bool ItemPartSize::operator==(const ItemPartSize &other) const {
  return size_format_ == other.size_format_ &&
         add_thousands_separator_ == other.add_thousands_separator_;
}

boost::json::object ItemPartSize::to_json() const {
  boost::json::object out;
  out["size-format"] = size_format_to_string(size_format_);
  out["add-thousands-separator"] = add_thousands_separator_;
  return out;
}

std::unique_ptr<ItemPartBase> ItemPartSize::clone() const {
  return std::make_unique<ItemPartSize>(*this);
}

std::u16string ItemPartSize::format_size(std::uint64_t bytes, SizeFormat format, bool thousands) {
  // SizeFormat values index this table directly, Bytes = 0 to TBytes = 4, so the order of both
  // must stay the same. The products are 64-bit because kib is; 1024 to the fourth power would not
  // fit in 32 bits.
  constexpr std::uint64_t units[] = {1, kib, kib * kib, kib * kib * kib, kib * kib * kib * kib};
  constexpr char16_t letters[] = {u'B', u'K', u'M', u'G', u'T'};
  // The range test keeps Auto and out-of-range values from indexing past the table.
  if (format >= Bytes && format <= TBytes)
    return decimal(divide_rounding_up(bytes, units[format]), thousands);
  // A value outside the enumeration falls back to the plain byte count, without a letter.
  if (format != Auto) return decimal(bytes, thousands);
  std::size_t unit = 0;
  // Takes the largest unit that the size reaches, stopping at T. The unit is chosen before
  // rounding: 1536 becomes 2K, and 1048575, one byte short of a megabyte, becomes 1024K rather
  // than 1M. Zero stays 0B.
  while (unit + 1 < std::size(units) && bytes >= units[unit + 1])
    ++unit;
  return decimal(divide_rounding_up(bytes, units[unit]), thousands) + letters[unit];
}

void ItemPartSize::generate(GenerateContext &context, NVItemBase &item, int) const {
  // Folders carry a size of 0, which would otherwise be written as a number.
  if (item.is_folder()) return;
  context.append(format_size(item.size(), size_format_, add_thousands_separator_));
}

void ItemPartSize::assign(const ItemPartBase &other) {
  assign_same(*this, other);
}

bool ItemPartSize::equals(const ItemPartBase &other) const {
  return equals_same(*this, other);
}

const char *ItemPartSize::size_format_name(int format) {
  return json::enum_name(size_formats, format);
}

bool ItemPartSize::find_size_format(std::string_view name, SizeFormat &format) {
  const auto id = json::enum_value(size_formats, name);
  // On a miss the caller's format keeps its value.
  if (id) format = static_cast<SizeFormat>(*id);
  return id.has_value();
}

ItemPartSize::SizeFormat ItemPartSize::size_format_from_string(std::string_view name) {
  if (const auto id = json::enum_value(size_formats, name)) return static_cast<SizeFormat>(*id);
  throw std::runtime_error("Unknown ItemPartSize::SizeFormat string");
}

std::string ItemPartSize::size_format_to_string(SizeFormat format) {
  // The null test has to come first: a std::string must not be built from a null pointer.
  if (const char *name = json::enum_name(size_formats, format)) return name;
  throw std::runtime_error("Unknown ItemPartSize::SizeFormat value");
}

// ---- ItemPartDate ----

ItemPartDate::ItemPartDate(const boost::json::object &json)
    : date_type_(date_type_from_string(json::as_string(json::required(json, "dateType")))),
      date_format_(date_format_from_string(json::as_string(json::required(json, "dateFormat")))) {
  // The date part's keys are in camel case while the size part's are hyphenated. Both spellings
  // belong to the stored form, so changing one makes existing JSON unreadable.
  if (const auto *value = json::optional(json, "addLeadingZeros"))
    add_leading_zeros_ = json::as_bool(*value);
}

bool ItemPartDate::operator==(const ItemPartDate &other) const {
  return date_type_ == other.date_type_ && date_format_ == other.date_format_ &&
         add_leading_zeros_ == other.add_leading_zeros_;
}

boost::json::object ItemPartDate::to_json() const {
  boost::json::object out;
  out["dateType"] = date_type_to_string(date_type_);
  out["dateFormat"] = date_format_to_string(date_format_);
  out["addLeadingZeros"] = add_leading_zeros_;
  return out;
}

std::unique_ptr<ItemPartBase> ItemPartDate::clone() const {
  return std::make_unique<ItemPartDate>(*this);
}

void ItemPartDate::generate(GenerateContext &context, NVItemBase &item, int) const {
  // The modified time also serves for a date type outside the enumeration.
  std::uint64_t time = item.modified();
  if (date_type_ == Created)
    time = item.created();
  else if (date_type_ == Accessed)
    time = item.accessed();
  // Zero means there is no time to show, so the part writes nothing. Folders are not left out
  // here, unlike in the size part.
  if (time == 0) return;
  // Local time differs from universal time by whole seconds.
  const std::uint64_t second = time / 10'000'000;
  // File times count units of 100 ns, so 20,000,000 and 29,999,999 both fall in second 2 and share
  // one text. This relies on no format showing fractions of a second. The key is the part's
  // address and not its settings, so a part must stay in place and unchanged while a context is in
  // use.
  for (const GenerateContext::DateText &made : context.date_texts) {
    if (made.part == this && made.second == second) {
      context.append(made.text);
      return;
    }
  }
  SystemTime local;
  // A failed conversion writes nothing, and no slot has been claimed yet, so the kept texts stay
  // as they were.
  if (!platform::file_time_to_local_system_time(time, local)) return;
  GenerateContext::DateText &made = context.date_texts[context.next_date_text];
  // Slots are filled in turn and wrap to 0 after the last, so a new text replaces the one made
  // longest ago.
  context.next_date_text = (context.next_date_text + 1) % context.date_texts.size();
  made.part = this;
  made.second = second;
  made.text = format_date_time(local, date_format_, add_leading_zeros_);
  context.append(made.text);
}

void ItemPartDate::assign(const ItemPartBase &other) {
  assign_same(*this, other);
}

bool ItemPartDate::equals(const ItemPartBase &other) const {
  return equals_same(*this, other);
}

bool ItemPartDate::supports_leading_zeros(DateFormat format) {
  // generate does not consult this list; it passes the choice to format_date_time for every
  // format. The list has to match the formats that function applies it to.
  return format == MonthDigits || format == DateDigits || format == Hour24 || format == Hour12;
}

ItemPartDate::DateType ItemPartDate::date_type_from_string(std::string_view name) {
  if (const auto id = json::enum_value(date_types, name)) return static_cast<DateType>(*id);
  throw std::runtime_error("Unknown ItemPartDate::DateType string");
}

std::string ItemPartDate::date_type_to_string(DateType type) {
  if (const char *name = json::enum_name(date_types, type)) return name;
  throw std::runtime_error("Unknown ItemPartDate::DateType value");
}

ItemPartDate::DateFormat ItemPartDate::date_format_from_string(std::string_view name) {
  // The starting value is never returned: a failed lookup throws below.
  DateFormat format = ShortDate;
  if (find_date_format(name, format)) return format;
  throw std::runtime_error("Unknown ItemPartDate::DateFormat string");
}

std::string ItemPartDate::date_format_to_string(DateFormat format) {
  if (const char *name = date_format_name(format)) return name;
  throw std::runtime_error("Unknown ItemPartDate::DateFormat value");
}

const char *ItemPartDate::date_format_name(DateFormat format) {
  return json::enum_name(date_formats, format);
}

bool ItemPartDate::find_date_format(std::string_view name, DateFormat &format) {
  const auto id = json::enum_value(date_formats, name);
  if (id) format = static_cast<DateFormat>(*id);
  return id.has_value();
}
