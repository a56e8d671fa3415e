// A file's shell properties by canonical name ("System.Size", ...): display
// texts, the full-details list, display names, value types and raw values.
//
// Every call reads through the process's property backend: the system's
// property store in the windows build, and a stand-in that derives a few
// properties from the file's attributes (size, dates, item type, file name)
// natively and under Wine, whose property functions are unimplemented. The
// calling thread must have COM initialised (the stand-in does not need it).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// VARTYPE values used by callers.
inline constexpr std::uint16_t property_vt_empty = 0;

// A raw property value, converted on request as the PropVariantTo* functions
// do; each conversion is empty when the value does not convert.
class PropertyValueData {
public:
  virtual ~PropertyValueData() = default;
  virtual std::uint16_t var_type() const = 0;
  virtual std::optional<double> to_double() const = 0;
  virtual std::optional<std::int64_t> to_int64() const = 0;
  virtual std::optional<bool> to_boolean() const = 0;
  virtual std::optional<std::u16string> to_string() const = 0;
  // A date as a FILETIME in local time (PSTF_LOCAL).
  virtual std::optional<std::uint64_t> to_local_file_time() const = 0;
};

class PropertyValue {
public:
  PropertyValue() = default;
  explicit PropertyValue(std::unique_ptr<PropertyValueData> data) : data_(std::move(data)) {}

  bool empty() const { return !data_; }
  void clear() { data_.reset(); }
  std::uint16_t var_type() const { return data_ ? data_->var_type() : property_vt_empty; }
  std::optional<double> to_double() const { return data_ ? data_->to_double() : std::nullopt; }
  std::optional<std::int64_t> to_int64() const { return data_ ? data_->to_int64() : std::nullopt; }
  std::optional<bool> to_boolean() const { return data_ ? data_->to_boolean() : std::nullopt; }
  std::optional<std::u16string> to_string() const {
    return data_ ? data_->to_string() : std::nullopt;
  }
  std::optional<std::uint64_t> to_local_file_time() const {
    return data_ ? data_->to_local_file_time() : std::nullopt;
  }

private:
  std::unique_ptr<PropertyValueData> data_;
};

// What a property system offers. Failures give the empty result of each
// operation; nothing raises except allocation failures.
class ShellPropertyBackend {
public:
  virtual ~ShellPropertyBackend() = default;
  // Canonical names of the file's full-details list, in its order.
  virtual std::vector<std::u16string> list_names(const std::u16string &path) = 0;
  // The display text of each name that can be described, read and formatted,
  // in list order, stored into texts (bidirectional marks not yet removed).
  virtual void load(const std::u16string &path, const std::vector<std::u16string> &names,
                    std::map<std::u16string, std::u16string> &texts) = 0;
  virtual std::u16string display_name(const std::u16string &canonical_name) = 0;
  virtual std::uint16_t var_type(const std::u16string &canonical_name) = 0;
  virtual bool read_value(const std::u16string &path, const std::u16string &canonical_name,
                          PropertyValue &value) = 0;
};

// The backend every reader uses: chosen once per process.
ShellPropertyBackend &shell_property_backend();
// The stand-in on its own (always available; tests use it directly).
ShellPropertyBackend &stand_in_property_backend();
// Replaces the process's backend (null restores the default); for tests and
// hosts that bring their own. Not thread-safe against running readers.
void set_shell_property_backend(ShellPropertyBackend *backend);

// One file's property display texts.
class ShellPropertyReader {
public:
  // Stores the path (used as the shell's parsing name, without a long-path
  // prefix); reads nothing.
  explicit ShellPropertyReader(std::u16string path);

  const std::u16string &path() const { return path_; }
  std::vector<std::u16string> list_names() const;
  // Reads the display text of each name; a name that cannot be read gets no
  // entry. Texts lose the marks U+202A to U+202E.
  void load(const std::vector<std::u16string> &names);
  // The loaded text, or empty text.
  std::u16string get(const std::u16string &canonical_name) const;

private:
  std::u16string path_;
  std::map<std::u16string, std::u16string> texts_;
};

std::u16string property_display_name(const std::u16string &canonical_name);
// VT_EMPTY (0) for a name the property system does not describe.
std::uint16_t property_var_type(const std::u16string &canonical_name);
// Reads the raw value; false (and an empty value) when any step fails.
bool read_property_value(const std::u16string &path, const std::u16string &canonical_name,
                         PropertyValue &value);
// A copy without U+202A to U+202E.
std::u16string strip_bidi_marks(const std::u16string &text);
