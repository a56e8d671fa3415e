// Shell property readers over the process's backend, and the stand-in
// backend that derives a few properties from a file's attributes.
#include "core/shell_property.h"

#include "core/case_conversion.h"
#include "core/long_path.h"
#include "core/number_text.h"
#include "core/platform/file_system.h"
#include "core/platform/property_system.h"
#include "core/win_error.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <variant>

namespace {

// VARTYPE values of the stand-in's properties.
constexpr std::uint16_t vt_ui8 = 21;
// StandInValue's var_type() and the rows of stand_in_properties both use these values, so a
// property reports the same type whether it is looked up by name or read from a file.
constexpr std::uint16_t vt_lpwstr = 31;
constexpr std::uint16_t vt_filetime = 64;

// A type of its own, so that the variant can tell a date from a plain number. With two
// std::uint64_t alternatives, std::get_if by type would not compile.
struct FileTime {
  std::uint64_t value;
};
using StandInData = std::variant<std::uint64_t, FileTime, std::u16string>;

// One value held as a number, a date or text. The alternative held decides both var_type() and
// which conversions succeed: a number converts to everything but a date, a date only to local file
// time, text only to a string. The others return nullopt instead of a guess.
class StandInValue final : public PropertyValueData {
public:
  explicit StandInValue(StandInData data) : data_(std::move(data)) {}

  std::uint16_t var_type() const override {
    if (std::holds_alternative<std::uint64_t>(data_)) return vt_ui8;
    if (std::holds_alternative<FileTime>(data_)) return vt_filetime;
    return vt_lpwstr;
  }
  std::optional<double> to_double() const override {
    if (auto number = std::get_if<std::uint64_t>(&data_)) return static_cast<double>(*number);
    return std::nullopt;
  }
  // A number above INT64_MAX gives nullopt, since the cast would otherwise turn it negative.
  std::optional<std::int64_t> to_int64() const override {
    if (auto number = std::get_if<std::uint64_t>(&data_))
      if (*number <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(*number);
    return std::nullopt;
  }
  std::optional<bool> to_boolean() const override {
    if (auto number = std::get_if<std::uint64_t>(&data_)) return *number != 0;
    return std::nullopt;
  }
  std::optional<std::u16string> to_string() const override {
    if (auto text = std::get_if<std::u16string>(&data_)) return *text;
    if (auto number = std::get_if<std::uint64_t>(&data_)) {
      // std::to_string yields only ASCII digits, so widening char by char is exact.
      const std::string digits = std::to_string(*number);
      return std::u16string(digits.begin(), digits.end());
    }
    return std::nullopt;
  }
  // Goes through calendar fields: the stored UTC time is broken down in the local zone, then those
  // fields are encoded again as though they were UTC. The result is therefore shifted by the
  // zone's offset, and anything finer than a millisecond is dropped, since the fields hold no
  // more.
  std::optional<std::uint64_t> to_local_file_time() const override {
    auto time = std::get_if<FileTime>(&data_);
    if (!time) return std::nullopt;
    SystemTime local{};
    if (!filetime_to_local_systemtime(time->value, local)) return std::nullopt;
    return file_time_from_calendar(local);
  }

private:
  // The FILETIME of a calendar time, read as if it were UTC.
  static std::uint64_t file_time_from_calendar(const SystemTime &t) {
    // Days from 1601-01-01 by the civil-from-days inverse (proleptic Gregorian).
    const std::int64_t y = t.year - (t.month <= 2 ? 1 : 0);
    // Eras are 400-year blocks of exactly 146097 days. C++ division truncates toward zero, so a
    // negative year is lowered by 399 first to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = t.month;
    // The year counts from March, so that a leap day falls at its end and January and February
    // belong to the year before. April is month 1 here: (153 * 1 + 2) / 5 = 31, the days of March
    // before it.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097
    // + 135080 - 719468 = 0. With the 134774 days added next, that date becomes 11644473600
    // seconds since 1601.
    const std::int64_t days_since_1970 = era * 146097 + doe - 719468;
    const std::int64_t days = days_since_1970 + 134774; // 1601-01-01 to 1970-01-01
    const std::int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    // FILETIME counts units of 100 ns, hence 10000000 to a second and 10000 to a millisecond.
    return static_cast<std::uint64_t>(seconds) * 10000000u +
           static_cast<std::uint64_t>(t.milliseconds) * 10000u;
  }

  StandInData data_;
};

// A row describes a property but does not compute it: value_of() needs a branch for the same name,
// or the property is listed and never read. var_type must match the alternative that branch
// returns, because StandInValue works out its type from the value alone.
struct StandInProperty {
  const char16_t *name;
  const char16_t *display_name;
  std::uint16_t var_type;
  bool files_only;
};

// In the order the full-details list names them.
constexpr StandInProperty stand_in_properties[] = {
    {u"System.ItemNameDisplay", u"Name", vt_lpwstr, false},
    {u"System.ItemTypeText", u"Item type", vt_lpwstr, false},
    {u"System.DateModified", u"Date modified", vt_filetime, false},
    {u"System.Size", u"Size", vt_ui8, true},
    {u"System.DateCreated", u"Date created", vt_filetime, false},
    {u"System.DateAccessed", u"Date accessed", vt_filetime, false},
    {u"System.FileName", u"Filename", vt_lpwstr, false},
    {u"System.FileExtension", u"File extension", vt_lpwstr, true},
};

const StandInProperty *find_stand_in(const std::u16string &name) {
  for (const auto &property : stand_in_properties)
    if (name == property.name) return &property;
  return nullptr;
}

// Widens each char by itself, which is right only for 7-bit text; UTF-8 sequences would come out
// as separate wrong characters.
std::u16string ascii(const std::string &text) {
  return std::u16string(text.begin(), text.end());
}

// Sizes as File Explorer writes them: bytes below 1 KB, else three
// significant digits of KB, MB, GB or TB.
std::u16string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return format_with_thousands(bytes) + u" bytes";
  static const char *const units[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // Moves up at 1000, not 1024, to keep the number short: 1024000 bytes are 1000 KB and become
  // "0.98 MB". The second condition stops at the last unit, however large the value.
  while (value >= 1000.0 && unit + 1 < std::size(units)) {
    value /= 1024.0;
    ++unit;
  }
  // 1536 bytes are 1.5 KB and print as "1.50 KB"; from 10 one decimal is kept, from 100 none.
  const int decimals = value < 10.0 ? 2 : value < 100.0 ? 1 : 0;
  // to_chars, not printf: the decimal point must not follow the process
  // locale, which a Qt program takes from the environment.
  char text[32];
  // to_chars writes no terminating zero, so the string is built from the start and the returned
  // end.
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return ascii(std::string(text, end) + ' ' + units[unit]);
}

// Answers each request from one fresh read of the file's attributes and keeps no state between
// calls, so a single instance can serve several threads.
class StandInBackend final : public ShellPropertyBackend {
public:
  std::vector<std::u16string> list_names(const std::u16string &path) override {
    std::vector<std::u16string> names;
    // An empty or unreadable path gives an empty list, even though the names themselves come from
    // a fixed table.
    const auto data = attributes(path);
    if (!data) return names;
    for (const auto &property : stand_in_properties)
      if (!(property.files_only && is_folder(*data))) names.emplace_back(property.name);
    return names;
  }

  void load(const std::u16string &path, const std::vector<std::u16string> &names,
            std::map<std::u16string, std::u16string> &texts) override {
    // One read serves all the names, so their texts describe the same moment. On failure texts is
    // left as it was; a name without a value adds no entry.
    const auto data = attributes(path);
    if (!data) return;
    for (const auto &name : names)
      if (auto value = value_of(path, *data, name)) texts[name] = display_text(*value);
  }

  std::u16string display_name(const std::u16string &canonical_name) override {
    const auto *property = find_stand_in(canonical_name);
    return property ? property->display_name : std::u16string();
  }

  std::uint16_t var_type(const std::u16string &canonical_name) override {
    const auto *property = find_stand_in(canonical_name);
    return property ? property->var_type : property_vt_empty;
  }

  bool read_value(const std::u16string &path, const std::u16string &canonical_name,
                  PropertyValue &value) override {
    // Cleared before anything can fail, so a false result never leaves the previous value behind.
    value.clear();
    const auto data = attributes(path);
    if (!data) return false;
    auto raw = value_of(path, *data, canonical_name);
    if (!raw) return false;
    value = PropertyValue(std::make_unique<StandInValue>(std::move(*raw)));
    return true;
  }

private:
  static std::optional<platform::FileAttributeData> attributes(const std::u16string &path) {
    // Checked before the prefix is added, so that an empty path never reaches the file system.
    if (path.empty()) return std::nullopt;
    return platform::read_attributes(add_long_path_prefix(path));
  }

  static bool is_folder(const platform::FileAttributeData &data) {
    return (data.attributes & platform::file_attribute_directory) != 0;
  }

  // Single source of values for both load() and read_value(). It applies files_only itself,
  // because a caller may ask for a folder's System.Size directly without going through
  // list_names().
  static std::optional<StandInData> value_of(const std::u16string &path,
                                             const platform::FileAttributeData &data,
                                             const std::u16string &name) {
    const auto *property = find_stand_in(name);
    if (!property || (property->files_only && is_folder(data))) return std::nullopt;
    const std::u16string file_name = get_file_name(path);
    if (name == u"System.ItemNameDisplay" || name == u"System.FileName") return file_name;
    if (name == u"System.FileExtension") return get_extension(file_name);
    if (name == u"System.ItemTypeText") {
      if (is_folder(data)) return std::u16string(u"File folder");
      const std::u16string extension = get_extension(file_name);
      // An extension of one character or none leaves nothing to name the type by. Otherwise the
      // first character is skipped, so ".txt" gives "TXT File".
      if (extension.size() <= 1) return std::u16string(u"File");
      return to_upper(extension.substr(1)) + u" File";
    }
    // The high half is widened before the shift, so the shift happens in 64 bits: high 1 and low 0
    // make 4294967296.
    if (name == u"System.Size")
      return (std::uint64_t(data.size_high) << 32) + std::uint64_t(data.size_low);
    if (name == u"System.DateModified") return FileTime{data.last_write_time};
    if (name == u"System.DateCreated") return FileTime{data.creation_time};
    if (name == u"System.DateAccessed") return FileTime{data.last_access_time};
    return std::nullopt;
  }

  static std::u16string display_text(const StandInData &value) {
    // Every number is shown as a byte count, which holds while System.Size is the only numeric
    // property. Another one would need its own case here.
    if (auto bytes = std::get_if<std::uint64_t>(&value)) return size_text(*bytes);
    if (auto time = std::get_if<FileTime>(&value))
      return format_local_time(time->value, "%Y-%m-%d %H:%M");
    return std::get<std::u16string>(value);
  }
};

// Null means the default backend. The pointer is not owned: whoever sets it must keep the object
// alive until no call can still be using it, since the atomic protects only the pointer itself.
std::atomic<ShellPropertyBackend *> replaced_backend{nullptr};

} // namespace

ShellPropertyBackend &stand_in_property_backend() {
  static StandInBackend backend;
  return backend;
}

ShellPropertyBackend &shell_property_backend() {
  if (ShellPropertyBackend *backend = replaced_backend.load()) return *backend;
  // The system is asked once, at the first call that finds no replacement, and the answer is kept,
  // null included. Clearing a replacement later returns to this same choice.
  static ShellPropertyBackend *const system = platform::system_property_backend();
  return system ? *system : stand_in_property_backend();
}

void set_shell_property_backend(ShellPropertyBackend *backend) {
  replaced_backend.store(backend);
}

ShellPropertyReader::ShellPropertyReader(std::u16string path) : path_(std::move(path)) {}

std::vector<std::u16string> ShellPropertyReader::list_names() const {
  return shell_property_backend().list_names(path_);
}

// Merges into what earlier calls loaded. A name that yields nothing this time keeps its older
// text, so use a new reader when stale texts must not survive.
void ShellPropertyReader::load(const std::vector<std::u16string> &names) {
  std::map<std::u16string, std::u16string> texts;
  shell_property_backend().load(path_, names, texts);
  for (auto &[name, text] : texts)
    texts_[name] = strip_bidi_marks(text);
}

// A name never loaded and a property whose text is empty look the same to the caller.
std::u16string ShellPropertyReader::get(const std::u16string &canonical_name) const {
  const auto found = texts_.find(canonical_name);
  return found == texts_.end() ? std::u16string() : found->second;
}

std::u16string property_display_name(const std::u16string &canonical_name) {
  return shell_property_backend().display_name(canonical_name);
}

std::uint16_t property_var_type(const std::u16string &canonical_name) {
  return shell_property_backend().var_type(canonical_name);
}

bool read_property_value(const std::u16string &path, const std::u16string &canonical_name,
                         PropertyValue &value) {
  // Cleared here as well, so the empty value on failure does not depend on each backend doing it.
  value.clear();
  return shell_property_backend().read_value(path, canonical_name, value);
}

std::u16string strip_bidi_marks(const std::u16string &text) {
  std::u16string result;
  result.reserve(text.size());
  // Drops the embedding and override controls and the one that ends them. Other direction marks,
  // such as U+200E, lie outside the range and stay.
  for (char16_t c : text)
    if (c < 0x202A || c > 0x202E) result.push_back(c);
  return result;
}
