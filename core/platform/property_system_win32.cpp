// The Windows property system as a shell-property backend. Every call makes,
// uses and releases its own COM objects on the calling thread, which must
// have COM initialised.
#include "core/platform/property_system.h"

#include "core/platform/win32_com_ptr.h"
#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"
#include "core/platform/wine.h"
#include "core/shell_property.h"

#include <windows.h>
// After windows.h, which they need.
#include <propsys.h>
#include <propvarutil.h>
#include <shobjidl.h>

#include <cstring>

// Declared here because the cross compiler's headers lack them.
extern "C" HRESULT WINAPI PropVariantToFileTime(REFPROPVARIANT propvar, int flags, FILETIME *time);

namespace platform {

namespace {

// Asks PropVariantToFileTime for local time instead of UTC.
constexpr int time_flags_local = 1; // PSTF_LOCAL

// The key of File Explorer's full-details property list.
const PROPERTYKEY full_details_key = {
    {0xC9944A21, 0xA406, 0x48FE, {0x82, 0x25, 0xAE, 0xC7, 0xE2, 0x4C, 0x21, 0x1B}}, 2};

// A PROPVARIANT cleared at the end of its scope.
class PropVariant {
public:
  // All zero bytes is VT_EMPTY, so the destructor's PropVariantClear has nothing to free if no
  // call filled the value.
  PropVariant() { std::memset(&value_, 0, sizeof value_); }
  ~PropVariant() { PropVariantClear(&value_); }
  // A copied PROPVARIANT would share its string or blob pointer, and both destructors would free
  // it.
  PropVariant(const PropVariant &) = delete;
  PropVariant &operator=(const PropVariant &) = delete;
  // Unlike the put() of ComPtr and CoTaskText, this does not release what is held, so pass it on
  // only while the value is empty.
  PROPVARIANT *put() { return &value_; }
  const PROPVARIANT &get() const { return value_; }

private:
  PROPVARIANT value_;
};

// Owns one raw property value and converts it on request, so the same value can be asked for as a
// number, a flag, text or a time. A conversion the system refuses comes back as nullopt and leaves
// the value unchanged.
class SystemValue final : public PropertyValueData {
public:
  // Takes the value over; the source is left empty.
  explicit SystemValue(PROPVARIANT &source) {
    // The byte copy moves any pointers inside along with the type tag; zeroing the source then
    // leaves a single owner, so clearing the source later frees nothing twice.
    std::memcpy(value_.put(), &source, sizeof source);
    std::memset(&source, 0, sizeof source);
  }

  std::uint16_t var_type() const override { return value_.get().vt; }
  std::optional<double> to_double() const override {
    double result = 0;
    if (FAILED(PropVariantToDouble(value_.get(), &result))) return std::nullopt;
    return result;
  }
  std::optional<std::int64_t> to_int64() const override {
    LONGLONG result = 0;
    if (FAILED(PropVariantToInt64(value_.get(), &result))) return std::nullopt;
    return result;
  }
  std::optional<bool> to_boolean() const override {
    BOOL result = FALSE;
    if (FAILED(PropVariantToBoolean(value_.get(), &result))) return std::nullopt;
    return result != FALSE;
  }
  std::optional<std::u16string> to_string() const override {
    CoTaskText text;
    if (FAILED(PropVariantToStringAlloc(value_.get(), text.put()))) return std::nullopt;
    return text.str();
  }
  std::optional<std::uint64_t> to_local_file_time() const override {
    FILETIME time{};
    if (FAILED(PropVariantToFileTime(value_.get(), time_flags_local, &time))) return std::nullopt;
    // Joins the two halves into one count of 100 ns ticks: high 1 and low 2 give 4294967298.
    return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  }

private:
  PropVariant value_;
};

// Only S_OK counts, so a success code such as S_FALSE is also treated as no description.
bool describe(const std::u16string &name, ComPtr<IPropertyDescription> &description) {
  return PSGetPropertyDescriptionByName(as_wide(name), IID_IPropertyDescription,
                                        description.put_void()) == S_OK;
}

bool open_store(const std::u16string &path, ComPtr<IPropertyStore> &store) {
  return SHGetPropertyStoreFromParsingName(as_wide(path), nullptr, GPS_DEFAULT, IID_IPropertyStore,
                                           store.put_void()) == S_OK;
}

// Holds no state between calls: each one looks up its descriptions, and opens its store or item,
// afresh. Failures show as empty or missing results, not as error codes.
class SystemBackend final : public ShellPropertyBackend {
public:
  std::vector<std::u16string> list_names(const std::u16string &path) override {
    std::vector<std::u16string> names;
    ComPtr<IShellItem2> item;
    if (FAILED(
            SHCreateItemFromParsingName(as_wide(path), nullptr, IID_IShellItem2, item.put_void())))
      return names;
    ComPtr<IPropertyDescriptionList> list;
    if (FAILED(item->GetPropertyDescriptionList(full_details_key, IID_IPropertyDescriptionList,
                                                list.put_void())))
      return names;
    UINT count = 0;
    if (FAILED(list->GetCount(&count))) return names;
    // A property whose description or canonical name can't be had is skipped, so the result may be
    // shorter than count.
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IPropertyDescription> description;
      if (FAILED(list->GetAt(i, IID_IPropertyDescription, description.put_void()))) continue;
      CoTaskText name;
      if (FAILED(description->GetCanonicalName(name.put()))) continue;
      names.push_back(name.str());
    }
    return names;
  }

  // Opens the store once for all names. A name that fails at any step gets no entry, and whatever
  // texts already held for it stays.
  void load(const std::u16string &path, const std::vector<std::u16string> &names,
            std::map<std::u16string, std::u16string> &texts) override {
    ComPtr<IPropertyStore> store;
    if (!open_store(path, store)) return;
    for (const auto &name : names) {
      ComPtr<IPropertyDescription> description;
      if (!describe(name, description)) continue;
      // Declared inside the loop so that each pass starts empty and frees its value before the
      // next.
      PropVariant value;
      if (PSGetPropertyValue(store.get(), description.get(), value.put()) != S_OK) continue;
      CoTaskText text;
      if (FAILED(description->FormatForDisplay(value.get(), PDFF_DEFAULT, text.put()))) continue;
      texts[name] = text.str();
    }
  }

  std::u16string display_name(const std::u16string &canonical_name) override {
    ComPtr<IPropertyDescription> description;
    if (!describe(canonical_name, description)) return {};
    CoTaskText text;
    if (FAILED(description->GetDisplayName(text.put()))) return {};
    return text.str();
  }

  std::uint16_t var_type(const std::u16string &canonical_name) override {
    VARTYPE type = VT_EMPTY;
    ComPtr<IPropertyDescription> description;
    // An unknown name skips the second call and keeps VT_EMPTY; a failed GetPropertyType sets it
    // again, in case the call wrote to type.
    if (describe(canonical_name, description) && FAILED(description->GetPropertyType(&type)))
      type = VT_EMPTY;
    return type;
  }

  bool read_value(const std::u16string &path, const std::u16string &canonical_name,
                  PropertyValue &value) override {
    // Cleared first, so that every false return leaves the caller an empty value, not an earlier
    // one.
    value.clear();
    ComPtr<IPropertyStore> store;
    ComPtr<IPropertyDescription> description;
    if (!open_store(path, store) || !describe(canonical_name, description)) return false;
    // A bare PROPVARIANT, because ownership passes to SystemValue on success; the failure path
    // therefore has to clear it by hand.
    PROPVARIANT raw;
    std::memset(&raw, 0, sizeof raw);
    if (PSGetPropertyValue(store.get(), description.get(), &raw) != S_OK) {
      PropVariantClear(&raw);
      return false;
    }
    value = PropertyValue(std::make_unique<SystemValue>(raw));
    return true;
  }
};

} // namespace

// The backend is built on the first call outside Wine and lives until the program ends; callers
// share it and must not delete it.
ShellPropertyBackend *system_property_backend() {
  if (running_under_wine()) return nullptr;
  static SystemBackend backend;
  return &backend;
}

ComApartment::ComApartment() {
  // Fails with RPC_E_CHANGED_MODE if the thread is already in a multithreaded apartment; that
  // apartment stays as it is, and the destructor must not uninitialise it.
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // S_FALSE: already initialised in this apartment, still to be balanced.
  initialised_ = SUCCEEDED(result);
}

// Has to run on the thread that constructed the object, since COM counts initialisations per
// thread.
ComApartment::~ComApartment() {
  if (initialised_) CoUninitialize();
}

} // namespace platform
