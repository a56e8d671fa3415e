// Drives the built extension DLL as File Explorer does: registration and its
// removal, class objects, both menu roots over a stored-commands file of our
// own, and unloading.
#include <activation.h>
#include <olectl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>
#include <winstring.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/com_ptr.h"
#include "Libs/ExplorerMenuLib/tests/shell_fakes.h"
#include "NorvalesExplorerMenu/com_server.h"
#include "commands/nv_command_base.h"
#include "core/platform/win32_handle.h"
#include "core/tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using shell_fakes::FakeDataObject;
using shell_fakes::FakeShellItem;
using shell_fakes::FakeShellItemArray;
using shell_fakes::FakeSite;

// The class id in the braced text form that registration writes. It has to name the same class as
// clsid_context_menu_root, which the CoCreateInstance test uses after registering.
const std::wstring kClsid = L"{5e0a7c31-92d4-4b8f-a6e1-3c7d90b2f418}";
const std::wstring kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// The extension's exports, looked up in a copy loaded by full path.
class ExtensionDll {
public:
  // A module that does not load leaves every pointer null, and a missing export leaves its own one
  // null. Neither is reported here; loaded() tells.
  explicit ExtensionDll(const fs::path &path) : path_(path), module_(LoadLibraryW(path.c_str())) {
    if (!module_) return;
    get_class_object = reinterpret_cast<decltype(get_class_object)>(
        reinterpret_cast<void *>(GetProcAddress(module_, "DllGetClassObject")));
    can_unload_now = reinterpret_cast<decltype(can_unload_now)>(
        reinterpret_cast<void *>(GetProcAddress(module_, "DllCanUnloadNow")));
    register_server = reinterpret_cast<decltype(register_server)>(
        reinterpret_cast<void *>(GetProcAddress(module_, "DllRegisterServer")));
    unregister_server = reinterpret_cast<decltype(unregister_server)>(
        reinterpret_cast<void *>(GetProcAddress(module_, "DllUnregisterServer")));
    get_activation_factory = reinterpret_cast<decltype(get_activation_factory)>(
        reinterpret_cast<void *>(GetProcAddress(module_, "DllGetActivationFactory")));
  }
  // After this the function pointers and any object made by the module point into unmapped code.
  // Objects must be released first, which holds for locals declared after their ExtensionDll and
  // for locals of a test whose fixture owns it.
  ~ExtensionDll() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same module handle a second time.
  ExtensionDll(const ExtensionDll &) = delete;
  ExtensionDll &operator=(const ExtensionDll &) = delete;

  bool loaded() const {
    return module_ && get_class_object && can_unload_now && register_server && unregister_server &&
           get_activation_factory;
  }
  HMODULE module() const { return module_; }
  const fs::path &path() const { return path_; }

  // Goes the way COM does, from class object to factory to instance. A failure at either step
  // gives an empty pointer and the error code is dropped, so callers test the pointer. The factory
  // is released on return and the object is what remains.
  template <class T> ComPtr<T> create(const CLSID &clsid) const {
    ComPtr<IClassFactory> factory;
    ComPtr<T> object;
    if (SUCCEEDED(get_class_object(clsid, __uuidof(IClassFactory), factory.put_void())))
      factory->CreateInstance(nullptr, __uuidof(T), object.put_void());
    return object;
  }

  // The calling convention and parameters must agree with the exports, because GetProcAddress
  // hands back an untyped address and the compiler cannot check the casts.
  HRESULT(STDAPICALLTYPE *get_class_object)(REFCLSID, REFIID, void **) = nullptr;
  HRESULT(STDAPICALLTYPE *can_unload_now)() = nullptr;
  HRESULT(STDAPICALLTYPE *register_server)() = nullptr;
  HRESULT(STDAPICALLTYPE *unregister_server)() = nullptr;
  HRESULT(STDAPICALLTYPE *get_activation_factory)(HSTRING, IActivationFactory **) = nullptr;

private:
  fs::path path_;
  HMODULE module_;
};

fs::path built_dll_path() {
  return test_support::binary_folder() / "PelorinExplorerMenu.dll";
}

// Reads a REG_SZ value; nothing when the key or value is missing.
std::optional<std::wstring> read_string(HKEY root, const std::wstring &subkey,
                                        const wchar_t *name = nullptr) {
  // With no name given, the key's default value is read. A text that does not fit the 2048
  // characters makes RegGetValueW fail and counts as missing, and so does a value of another type.
  wchar_t data[2048] = {};
  DWORD bytes = sizeof data;
  DWORD type = 0;
  if (RegGetValueW(root, subkey.c_str(), name, RRF_RT_ANY, &type, data, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  if (type != REG_SZ) return std::nullopt;
  return std::wstring(data);
}

bool key_exists(HKEY root, const std::wstring &subkey) {
  // Any failure to open the key reads as absent, not just a missing key.
  platform::RegKey key;
  return RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// Sends HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE of this process into keys of
// our own under HKEY_CURRENT_USER while it lives, so registration can be read
// back without touching the machine's.
class RedirectedRegistry {
public:
  // The process id in the name keeps test programs running at the same time out of each other's
  // keys.
  RedirectedRegistry() {
    base_ = L"Software\\PelorinExplorerMenuTest-" + std::to_wstring(GetCurrentProcessId());
    RegCreateKeyExW(HKEY_CURRENT_USER, (base_ + L"\\classes").c_str(), 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, classes_.put(), nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, (base_ + L"\\machine").c_str(), 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, machine_.put(), nullptr);
    // The approved list exists on every machine; only its value is ours.
    platform::RegKey approved;
    // The key is made in advance and left without values, so it adds no line to all_values().
    RegCreateKeyExW(machine_.get(), kApprovedKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    approved.put(), nullptr);
    // The replacements must be open before they are put in place. From here on, what this process
    // does under the two roots goes to them, while a child process still sees the real registry.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_.get());
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_.get());
  }
  ~RedirectedRegistry() {
    // The real roots are put back first and both handles closed before the tree beneath them is
    // deleted. HKEY_CURRENT_USER itself was not redirected, so base_ still names the same key.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    classes_.reset();
    machine_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
  }

  HKEY classes() const { return classes_.get(); }
  HKEY machine() const { return machine_.get(); }

  // Every value below `key`, as "subkey|name=data" lines, in registry order.
  static std::vector<std::wstring> all_values(HKEY key, const std::wstring &prefix = L"") {
    // Lists the key's own values first and then goes down into each subkey. A default value has an
    // empty name, so its line reads "subkey|=data", the form the expected lists use.
    std::vector<std::wstring> lines;
    wchar_t name[512];
    BYTE data[4096];
    for (DWORD i = 0;; ++i) {
      // The sizes are both input and output: each call overwrites them with the length it found,
      // so they are set afresh for every entry.
      DWORD name_size = 512;
      DWORD data_size = sizeof data;
      DWORD type = 0;
      if (RegEnumValueW(key, i, name, &name_size, nullptr, &type, data, &data_size) !=
          ERROR_SUCCESS)
        break;
      // A value that is not REG_SZ shows as "?", so one written with the wrong type cannot equal
      // an expected line.
      std::wstring text = type == REG_SZ ? std::wstring(reinterpret_cast<wchar_t *>(data)) : L"?";
      lines.push_back(prefix + L"|" + name + L"=" + text);
    }
    for (DWORD i = 0;; ++i) {
      DWORD name_size = 512;
      if (RegEnumKeyExW(key, i, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS)
        break;
      platform::RegKey sub;
      if (RegOpenKeyExW(key, name, 0, KEY_READ, sub.put()) != ERROR_SUCCESS) continue;
      // Top-level keys get no leading backslash, so the lines begin with "CLSID\..." just as a
      // registry path would.
      const std::wstring child = prefix.empty() ? name : prefix + L"\\" + name;
      for (std::wstring &line : all_values(sub.get(), child))
        lines.push_back(std::move(line));
    }
    return lines;
  }

private:
  std::wstring base_;
  platform::RegKey classes_;
  platform::RegKey machine_;
};

// A folder below `root` in which `file` has a full path of exactly `length`
// characters (more than root's own, plus two), made of names of at most 200.
fs::path folder_for_length(fs::path root, const std::wstring &file, std::size_t length) {
  // Adds names until root, separator and file reach the wanted length. For 320 with a root of 50
  // and a file name of 23: 74 are used and 246 left, so a name of 200 goes in and brings the total
  // to 275; the last 45 take a name of 44 and its separator.
  for (;;) {
    const std::size_t now = root.wstring().size() + 1 + file.size();
    if (now >= length) return root;
    const std::size_t left = length - now;
    // Each name comes with its separator, so a remainder of one could not be filled.
    std::size_t name = std::min<std::size_t>(left - 1, 200);
    // With 202 left, a name of 200 would leave 1, too little for a separator and a letter.
    // Shortening it to 199 leaves 2, which fit.
    if (left - name - 1 == 1) --name;
    root /= std::wstring(name, L'p');
  }
}

// Loads the built extension for each test and keeps COM initialised for the whole suite. Tests
// reach the module through the exports, as a COM client would.
class ExtensionHarness : public testing::Test {
protected:
  // A single-threaded apartment agrees with the "Apartment" threading model the server registers,
  // so objects are created directly on this thread and not behind a proxy.
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  static void TearDownTestSuite() { CoUninitialize(); }

  // A failed assertion in SetUp keeps the test's body from running, so tests can call the function
  // pointers without checking them.
  void SetUp() override { ASSERT_TRUE(dll_.loaded()) << "cannot load " << dll_.path(); }

  ExtensionDll dll_{built_dll_path()};
};

TEST_F(ExtensionHarness, RegistrationWritesTheSixValuesAndRemovesThem) {
  RedirectedRegistry registry;
  const std::wstring module = dll_.path().wstring();
  // Five values belong under the classes root and the sixth under the machine's approved list.
  // Comparing complete lists also catches a value too many.
  std::vector<std::wstring> expected_classes = {
      L"*\\shellex\\ContextMenuHandlers\\Pelorin|=" + kClsid,
      L"CLSID\\" + kClsid + L"|=Pelorin Shell Extension",
      L"CLSID\\" + kClsid + L"\\InProcServer32|=" + module,
      L"CLSID\\" + kClsid + L"\\InProcServer32|ThreadingModel=Apartment",
      L"Directory\\shellex\\ContextMenuHandlers\\Pelorin|=" + kClsid,
  };
  // Both sides are sorted, so the order in which the registry lists its keys does not matter.
  std::sort(expected_classes.begin(), expected_classes.end());
  const std::vector<std::wstring> expected_machine = {kApprovedKey + L"|" + kClsid +
                                                      L"=Pelorin Shell Extension"};
  // The second round registers over what the first one wrote: it must succeed again and leave the
  // same values, with none added.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(dll_.register_server(), S_OK);
    auto classes = RedirectedRegistry::all_values(registry.classes());
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, expected_classes) << "round " << round;
    EXPECT_EQ(RedirectedRegistry::all_values(registry.machine()), expected_machine);
  }

  EXPECT_EQ(dll_.unregister_server(), S_OK);
  // Removal has to take our value out of the approved list. The key that held it may stay, since
  // all_values() lists values and not empty keys.
  EXPECT_TRUE(RedirectedRegistry::all_values(registry.machine()).empty());
  EXPECT_FALSE(key_exists(registry.classes(), L"CLSID\\" + kClsid));
  EXPECT_FALSE(key_exists(registry.classes(), L"*\\shellex\\ContextMenuHandlers\\Pelorin"));
  EXPECT_FALSE(key_exists(registry.classes(), L"Directory\\shellex\\ContextMenuHandlers\\Pelorin"));
  // Removing again finds nothing and still succeeds.
  EXPECT_EQ(dll_.unregister_server(), S_OK);
}

TEST_F(ExtensionHarness, AModulePathPastTheOldLimitRegistersNothingButStillNamesItsIcon) {
  const std::wstring file = L"PelorinExplorerMenu.dll";
  struct Case {
    std::size_t length; // of the module's full path
    HRESULT expected;
  };
  // MAX_PATH includes the terminating null, so a path of MAX_PATH - 1 characters is the longest
  // that fits and MAX_PATH is the first that does not.
  const Case cases[] = {
      {MAX_PATH - 1, S_OK},
      {MAX_PATH, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)},
      {320, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)},
  };
  test_support::TempFolder temp;
  for (const Case &c : cases) {
    // Leaves room for what is added to the temporary folder: a separator and three digits, another
    // separator and the 23 characters of the file name make 28, and folder_for_length needs two
    // more to work with.
    ASSERT_LT(temp.path().wstring().size() + 40, c.length);
    const fs::path folder =
        folder_for_length(temp.path() / std::to_string(c.length), file, c.length);
    fs::create_directories(folder);
    const fs::path copy = folder / file;
    fs::copy_file(built_dll_path(), copy);
    // Loaded from another full path, the copy is a module of its own beside the fixture's, and it
    // reports its own long path.
    ExtensionDll dll(copy);
    if (!dll.loaded()) {
      // A refusal to load is excused only at the long lengths. A path below the limit has to load,
      // so there it is a failure.
      if (c.length >= MAX_PATH) GTEST_SKIP() << "this system cannot load a module from a long path";
      FAIL() << "cannot load " << copy;
    }
    std::u16string loaded_path;
    // Makes sure that the loader really reports a path of the intended length, since the cases
    // below mean nothing otherwise.
    ASSERT_EQ(platform::read_module_file_name(dll.module(), loaded_path),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(loaded_path.size(), c.length) << copy;
    // Made anew for each case, so the values registered by the short path are gone before the long
    // ones check that nothing was written.
    RedirectedRegistry registry;
    EXPECT_EQ(dll.register_server(), c.expected) << c.length;
    const std::wstring server_key = L"CLSID\\" + kClsid + L"\\InProcServer32";
    if (c.expected == S_OK) {
      EXPECT_EQ(read_string(registry.classes(), server_key), copy.wstring());
    } else {
      // File Explorer cannot be relied on to load it from there: nothing is written.
      EXPECT_TRUE(RedirectedRegistry::all_values(registry.classes()).empty()) << c.length;
      EXPECT_TRUE(RedirectedRegistry::all_values(registry.machine()).empty()) << c.length;
    }

    // The Windows 11 entry still names its icon by the module's full path.
    auto root = dll.create<IExplorerCommand>(clsid_explorer_commands_root);
    ASSERT_TRUE(root);
    platform::CoTaskText icon;
    ASSERT_EQ(root->GetIcon(nullptr, icon.put()), S_OK);
    // The minus sign marks 102 as a resource id and not as a position among the module's icons.
    EXPECT_EQ(std::wstring(icon.get()), copy.wstring() + L",-102");
  }
}

TEST_F(ExtensionHarness, RegisterServerThroughRegsvr32AndRemoveIt) {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  // This test changes the real registry: regsvr32 is a process of its own, which an override in
  // this process would not reach.
  const std::wstring regsvr32 = std::wstring(system) + L"\\regsvr32.exe";
  if (GetFileAttributesW(regsvr32.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no regsvr32 on this system";
  const auto run = [&](const std::wstring &options) {
    // Program and module are quoted: either path may hold spaces.
    std::wstring command =
        L"\"" + regsvr32 + L"\" " + options + L" \"" + dll_.path().wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own modifiable
    // buffer.
    if (!CreateProcessW(regsvr32.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
      return static_cast<DWORD>(-1);
    // Both handles returned by CreateProcessW have to be closed; the owners do so on every way out
    // of the lambda.
    const platform::UniqueHandle thread(process.hThread), child(process.hProcess);
    WaitForSingleObject(child.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.get(), &code);
    return code;
  };
  const std::wstring server_key = L"CLSID\\" + kClsid + L"\\InProcServer32";
  // With "/s" regsvr32 shows no message box, which would otherwise keep the endless wait above
  // from returning. An exit code of 0 means success, and a process that did not start gives -1,
  // which fails here as well.
  ASSERT_EQ(run(L"/s"), 0u);
  EXPECT_EQ(read_string(HKEY_CLASSES_ROOT, server_key), dll_.path().wstring());
  EXPECT_EQ(read_string(HKEY_CLASSES_ROOT, server_key, L"ThreadingModel"), L"Apartment");
  EXPECT_EQ(read_string(HKEY_CLASSES_ROOT, L"Directory\\shellex\\ContextMenuHandlers\\Pelorin"),
            kClsid);

  ASSERT_EQ(run(L"/u /s"), 0u);
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, L"CLSID\\" + kClsid));
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, L"*\\shellex\\ContextMenuHandlers\\Pelorin"));
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, L"Directory\\shellex\\ContextMenuHandlers\\Pelorin"));
  EXPECT_FALSE(read_string(HKEY_LOCAL_MACHINE, kApprovedKey, kClsid.c_str()));
}

TEST_F(ExtensionHarness, VersionResourceSaysTheModuleRegistersItself) {
  const std::wstring path = dll_.path().wstring();
  DWORD ignored = 0;
  // The size is asked for first because the version block has no fixed length; 0 means that the
  // module carries none.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  void *value = nullptr;
  UINT length = 0;
  EXPECT_TRUE(
      VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\OLESelfRegister", &value, &length));
  // This is the id that GetIcon returns as ",-102", so the two have to change together.
  EXPECT_TRUE(FindResourceW(dll_.module(), MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(14)))
      << "the icon group the Windows 11 entry names";
}

TEST_F(ExtensionHarness, ClassObjectsForBothRootsOnly) {
  for (const CLSID *clsid : {&clsid_context_menu_root, &clsid_explorer_commands_root}) {
    ComPtr<IClassFactory> factory;
    ComPtr<IClassFactory> again;
    ASSERT_EQ(dll_.get_class_object(*clsid, __uuidof(IClassFactory), factory.put_void()), S_OK);
    ASSERT_EQ(dll_.get_class_object(*clsid, __uuidof(IClassFactory), again.put_void()), S_OK);
    // Asking twice gives the same class object, not a new one for each request.
    EXPECT_EQ(factory.get(), again.get());

    auto outer = FakeShellItem::make(std::nullopt);
    // The pointer starts out as a value that is not null, so the check for null below proves that
    // the failing call cleared it.
    void *object = reinterpret_cast<void *>(1);
    EXPECT_EQ(factory->CreateInstance(outer.get(), __uuidof(IUnknown), &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void *>(1);
    // The class can be created but does not offer this interface: the caller gets the error and no
    // half-made object.
    EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(IDataObject), &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
  const CLSID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  void *object = reinterpret_cast<void *>(1);
  EXPECT_EQ(dll_.get_class_object(other, __uuidof(IClassFactory), &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ExtensionHarness, ActivationFactoriesAreNeverServed) {
  IActivationFactory *factory = reinterpret_cast<IActivationFactory *>(1);
  // A null HSTRING is how the Windows Runtime represents the empty string, so this is the call
  // with an empty class name.
  EXPECT_EQ(dll_.get_activation_factory(nullptr, &factory), E_INVALIDARG);
  EXPECT_EQ(factory, nullptr);

  const auto with_class_id = [&](const wchar_t *text, UINT32 length) {
    HSTRING id = nullptr;
    // A string that could not be created gives a code that neither check below expects, so it
    // cannot pass for the module's answer.
    if (FAILED(WindowsCreateString(text, length, &id))) return E_UNEXPECTED;
    factory = reinterpret_cast<IActivationFactory *>(1);
    const HRESULT hr = dll_.get_activation_factory(id, &factory);
    WindowsDeleteString(id);
    return hr;
  };
  EXPECT_EQ(with_class_id(L"Pelorin.Menu", 12), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  // The length of 8 takes in the null in the middle of the text. A name with such a null is
  // refused as invalid, whereas a well-formed but unknown one gets "class not available".
  EXPECT_EQ(with_class_id(L"Pel\0orin", 8), E_INVALIDARG);
}

TEST_F(ExtensionHarness, CanUnloadOnlyWhenEveryObjectIsGone) {
  ASSERT_EQ(dll_.can_unload_now(), S_OK);
  auto classic = dll_.create<IContextMenu>(clsid_context_menu_root);
  auto modern = dll_.create<IExplorerCommand>(clsid_explorer_commands_root);
  ASSERT_TRUE(classic && modern);
  EXPECT_EQ(dll_.can_unload_now(), S_FALSE);
  // With one object gone the other must still hold the module, so the answer has to depend on a
  // count and not on the last release.
  classic.reset();
  EXPECT_EQ(dll_.can_unload_now(), S_FALSE);

  ComPtr<IEnumExplorerCommand> children;
  // This fixture provides no stored commands, so listing them is allowed to fail. When it works,
  // the enumerator must keep the module in use after its root has been released.
  const HRESULT enumerated = modern->EnumSubCommands(children.put());
  modern.reset();
  if (SUCCEEDED(enumerated)) {
    // The enumerator and its commands keep the module in use.
    EXPECT_EQ(dll_.can_unload_now(), S_FALSE);
    children.reset();
  }
  EXPECT_EQ(dll_.can_unload_now(), S_OK);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(
      dll_.get_class_object(clsid_context_menu_root, __uuidof(IClassFactory), factory.put_void()),
      S_OK);
  // Holding the factory does not count as use of the module; a client that wants to keep it loaded
  // through the factory calls LockServer, as the next lines do.
  EXPECT_EQ(dll_.can_unload_now(), S_OK);
  factory->LockServer(TRUE);
  EXPECT_EQ(dll_.can_unload_now(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(dll_.can_unload_now(), S_OK);
}

TEST_F(ExtensionHarness, CoCreateInstanceFindsBothRegisteredRoots) {
  // Nothing is redirected here, so the registration goes to the real classes root and has to be
  // taken back at the end.
  ASSERT_EQ(dll_.register_server(), S_OK);
  // The Windows 11 root is registered by the installer's package; do as it does.
  const std::wstring modern_key = L"CLSID\\{b8d2f6a4-1e73-4d58-9a0d-6f45e2c81b37}";
  {
    // The key is closed at the end of this block, before COM looks the class up.
    platform::RegKey server;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (modern_key + L"\\InProcServer32").c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, server.put(), nullptr),
              ERROR_SUCCESS);
    const std::wstring module = dll_.path().wstring();
    // The size of a REG_SZ value is in bytes and includes the terminating null, hence the one
    // added to the length. In the call below, sizeof the literal already counts it.
    RegSetValueExW(server.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(module.c_str()),
                   static_cast<DWORD>((module.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(server.get(), L"ThreadingModel", 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(L"Apartment"), sizeof(L"Apartment"));
  }

  ComPtr<IShellExtInit> init;
  EXPECT_EQ(CoCreateInstance(clsid_context_menu_root, nullptr, CLSCTX_INPROC_SERVER,
                             __uuidof(IShellExtInit), init.put_void()),
            S_OK);
  EXPECT_TRUE(init.query<IContextMenu>());
  ComPtr<IExplorerCommand> command;
  EXPECT_EQ(CoCreateInstance(clsid_explorer_commands_root, nullptr, CLSCTX_INPROC_SERVER,
                             __uuidof(IExplorerCommand), command.put_void()),
            S_OK);
  EXPECT_TRUE(command.query<IObjectWithSite>());
  // The objects are released before their registration is removed and long before the fixture
  // frees the module.
  init.reset();
  command.reset();

  // unregister_server() is called for the classic root's entries; the key this test wrote for the
  // other root is removed by hand.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, modern_key.c_str());
  EXPECT_EQ(dll_.unregister_server(), S_OK);
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, L"CLSID\\" + kClsid));
}

// Points this process's per-user data folder into a temporary folder while it
// lives and puts a stored-commands file there, so the roots read our list and no
// other test's per-user folder is touched.
class StoredCommandsFile {
public:
  // The replacement key and its AppData value are complete before the override, since base_ has to
  // be created under the real HKEY_CURRENT_USER. Only then does the lookup of the per-user folder
  // lead into temp_.
  explicit StoredCommandsFile(const std::string &text) {
    const fs::path roaming = temp_.path() / "Roaming";
    fs::create_directories(roaming / "Norvale" / "Pelorin");
    base_ = L"Software\\PelorinExplorerMenuTest-user-" + std::to_wstring(GetCurrentProcessId());
    RegCreateKeyExW(HKEY_CURRENT_USER, base_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    user_.put(), nullptr);
    platform::RegKey folders;
    RegCreateKeyExW(user_.get(),
                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                    0, nullptr, 0, KEY_ALL_ACCESS, nullptr, folders.put(), nullptr);
    const std::wstring value = roaming.wstring();
    RegSetValueExW(folders.get(), L"AppData", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegOverridePredefKey(HKEY_CURRENT_USER, user_.get());
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before a root can read it. Binary mode writes it byte for byte.
    std::ofstream(roaming / "Norvale" / "Pelorin" / "PLCmds.json", std::ios::binary) << text;
  }
  ~StoredCommandsFile() {
    // The real root must be back first, or base_ would be looked for inside the replacement key.
    // The handle is closed before the tree is deleted.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    user_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
  }

  // Where the per-user data folder is now.
  static std::optional<fs::path> user_data_folder() {
    // Asks the shell itself, so a fixture can tell whether the redirection took effect on this
    // system before relying on it.
    platform::CoTaskText folder;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, folder.put())))
      return std::nullopt;
    return fs::path(folder.get());
  }

  const fs::path &folder() const { return temp_.path(); }

private:
  test_support::TempFolder temp_;
  std::wstring base_;
  platform::RegKey user_;
};

// A stored context-menu list: the shipped "Names" command, an entry of a type
// the menus never show, the shipped "Full Paths" command and a copy-and-delete
// entry, so the nodes have the stored positions 0, 2 and 3.
// The command of the shipped stored-commands file with this name.
boost::json::object shipped_command(std::string_view name) {
  // Reads the list built beside the tests and returns the first entry whose name is a string equal
  // to `name`. Entries without a name are passed over. A name that is not there gives an empty
  // object.
  std::ifstream in(test_support::binary_folder() / "PLCmds.json", std::ios::binary);
  std::ostringstream shipped_text;
  shipped_text << in.rdbuf();
  const boost::json::value shipped = boost::json::parse(shipped_text.str());
  for (const boost::json::value &entry : shipped.at("menuCommands").as_array()) {
    const auto &object = entry.as_object();
    if (const auto *found = object.if_contains("name");
        found && found->is_string() && found->as_string() == name)
      return object;
  }
  return {};
}

std::string stored_list_text() {
  // The second entry has a type the menus leave out, so menu positions and stored positions drift
  // apart: the entries shown first, second and third are stored at 0, 2 and 3.
  boost::json::array list;
  list.push_back(shipped_command("Names"));
  list.push_back({{"commandType", NVCommandBase::type_name(NVCommandBase::ExtractFolder)},
                  {"name", "Extract Folder"}});
  list.push_back(shipped_command("Full Paths"));
  list.push_back({{"commandType", NVCommandBase::type_name(NVCommandBase::PelorinAndDelete)},
                  {"name", "Copy Name and Delete"}});
  return boost::json::serialize(boost::json::object{{"menuCommands", list}});
}

// One text command shown only when a folder is among the selection.
std::string folder_command_text() {
  // Starts from a complete shipped command and changes the name and the rules. The default rules
  // are switched off so that showRule decides.
  boost::json::object command = shipped_command("Names");
  command["name"] = "Folder Names";
  command["showUsingDefaultRules"] = false;
  command["showRule"] = "atLeastOneFolder";
  return boost::json::serialize(boost::json::object{{"menuCommands", boost::json::array{command}}});
}

std::wstring menu_text(HMENU menu, UINT position) {
  // Addresses the entry by position and not by command id, which lets it read a popup's title as
  // well. Failure leaves the text empty.
  wchar_t text[256] = {};
  GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
  return text;
}

// Adds a stored-commands file and two real files to the loaded extension. SetUp skips the test
// unless the shell already reports the redirected folder.
class HarnessWithCommands : public ExtensionHarness {
protected:
  void SetUp() override {
    ExtensionHarness::SetUp();
    // Never write into a real user's folder.
    if (StoredCommandsFile::user_data_folder() != stored_.folder() / "Roaming")
      GTEST_SKIP() << "this system does not let a test redirect the per-user folder";
    temp_.write_file(u"one.txt", "1");
    temp_.write_file(u"two.txt", "2");
  }

  std::wstring file(const char16_t *name) const {
    const std::u16string path = temp_.windows_path(name);
    return std::wstring(path.begin(), path.end());
  }

  // A classic root initialised with these paths, as File Explorer makes it.
  ComPtr<IContextMenu> classic_menu_for(std::vector<std::wstring> paths) {
    // The shell's order: the object is created as IShellExtInit, given the selection, and only
    // then asked for its menu interface. A failure on the way gives an empty pointer.
    auto init = dll_.create<IShellExtInit>(clsid_context_menu_root);
    if (!init) return {};
    auto data = FakeDataObject::make(std::move(paths));
    if (init->Initialize(nullptr, data.get(), nullptr) != S_OK) return {};
    return init.query<IContextMenu>();
  }

  test_support::TempFolder temp_;
  // Built together with the fixture, so the file and the redirection are in place before SetUp
  // checks them and before a test creates a root.
  StoredCommandsFile stored_{stored_list_text()};
};

TEST_F(HarnessWithCommands, ClassicMenuShowsTheVisibleStoredEntries) {
  struct Case {
    const char *name;
    std::vector<const char16_t *> selection;
    UINT id_last;
    std::vector<std::wstring> expected;
  };
  // One file gives the singular titles; two give the plural ones and no copy-and-delete entry. In
  // the last case the range from 100 to 101 holds two ids, so the third entry is left out.
  const Case cases[] = {
      {"OneFile", {u"one.txt"}, 200, {L"Name", L"Full Path", L"Copy Name and Delete"}},
      {"TwoFiles", {u"one.txt", u"two.txt"}, 200, {L"Names", L"Full Paths"}},
      {"IdsRunOut", {u"one.txt"}, 101, {L"Name", L"Full Path"}},
  };
  for (const Case &c : cases) {
    std::vector<std::wstring> paths;
    for (const char16_t *name : c.selection)
      paths.push_back(file(name));
    auto menu = classic_menu_for(paths);
    ASSERT_TRUE(menu) << c.name;
    HMENU host = CreatePopupMenu();
    const HRESULT added = menu->QueryContextMenu(host, 0, 100, c.id_last, CMF_NORMAL);
    // On success the code part of the result tells the shell how many ids were used, counted from
    // the first one offered: 3 for ids 100 to 102.
    EXPECT_EQ(added, MAKE_HRESULT(0, 0, c.expected.size())) << c.name;
    ASSERT_EQ(GetMenuItemCount(host), 1) << c.name;
    EXPECT_EQ(menu_text(host, 0), L"Pelorin") << c.name;
    HMENU popup = GetSubMenu(host, 0);
    ASSERT_TRUE(popup) << c.name;
    std::vector<std::wstring> texts;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
      texts.push_back(menu_text(popup, i));
      // Ids run on without gaps, although the stored positions 0, 2 and 3 do not.
      EXPECT_EQ(GetMenuItemID(popup, i), 100u + i) << c.name;
    }
    EXPECT_EQ(texts, c.expected) << c.name;

    CMINVOKECOMMANDINFO info = shell_fakes::invoke_info("copy");
    EXPECT_EQ(menu->InvokeCommand(&info), E_INVALIDARG) << c.name;
    // An offset equal to the number of entries is the first one past the end: with three entries
    // the valid offsets are 0 to 2, so 3 is refused. MAKEINTRESOURCEA puts the number where a
    // verb's text pointer would be.
    info.lpVerb = MAKEINTRESOURCEA(c.expected.size());
    EXPECT_EQ(menu->InvokeCommand(&info), E_INVALIDARG) << c.name;
    DestroyMenu(host);
  }
}

TEST_F(HarnessWithCommands, ClassicMenuAddsNothingForDefaultOnlyOrABackground) {
  auto menu = classic_menu_for({file(u"one.txt")});
  ASSERT_TRUE(menu);
  HMENU host = CreatePopupMenu();
  // When asked for nothing but a default entry the menu adds none. S_OK has a code part of 0,
  // meaning that no ids were used.
  EXPECT_EQ(menu->QueryContextMenu(host, 0, 100, 200, CMF_DEFAULTONLY), S_OK);
  EXPECT_EQ(GetMenuItemCount(host), 0);
  DestroyMenu(host);

  auto init = dll_.create<IShellExtInit>(clsid_context_menu_root);
  ASSERT_TRUE(init);
  PIDLIST_ABSOLUTE desktop = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
  const platform::UniqueCoTaskMemory<ITEMIDLIST_ABSOLUTE> desktop_owner(desktop);
  // A click on a folder's background comes with a folder but no data object, and the extension
  // declines it, so the shell gets no menu there.
  EXPECT_EQ(init->Initialize(desktop, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(HarnessWithCommands, Windows11MenuListsEveryEntryAndHidesByState) {
  auto root = dll_.create<IExplorerCommand>(clsid_explorer_commands_root);
  ASSERT_TRUE(root);
  auto one_file = FakeShellItemArray::of_paths({file(u"one.txt")});
  platform::CoTaskText text;
  ASSERT_EQ(root->GetTitle(one_file.get(), text.put()), S_OK);
  EXPECT_EQ(std::wstring(text.get()), L"Pelorin");
  EXPCMDFLAGS flags = ECF_DEFAULT;
  EXPECT_EQ(root->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, ECF_HASSUBCOMMANDS);
  ASSERT_EQ(root->GetIcon(nullptr, text.put()), S_OK);
  EXPECT_EQ(std::wstring(text.get()), dll_.path().wstring() + L",-102");

  ComPtr<IObjectWithSite> with_site = root.query<IObjectWithSite>();
  ASSERT_TRUE(with_site);
  void *site = reinterpret_cast<void *>(1);
  // Before a site has been set there is nothing to hand out: the call fails and also clears the
  // pointer, which starts out as not null to show it.
  EXPECT_EQ(with_site->GetSite(IID_IUnknown, &site), E_FAIL);
  EXPECT_EQ(site, nullptr);
  // The fake site's smart pointer is a temporary that goes at the end of this statement, so the
  // GetSite below works only if the root has kept a reference of its own.
  EXPECT_EQ(with_site->SetSite(FakeSite::make(GetDesktopWindow(), file(u"")).get()), S_OK);
  ComPtr<IOleWindow> window;
  EXPECT_EQ(with_site->GetSite(__uuidof(IOleWindow), window.put_void()), S_OK);

  ComPtr<IEnumExplorerCommand> children;
  ASSERT_EQ(root->EnumSubCommands(children.put()), S_OK);
  // Four entries are fetched in uneven portions: two of two gives S_OK, two of three gives S_FALSE
  // because the list ran out, and a further call gives none.
  IExplorerCommand *fetched[3] = {};
  ULONG count = 0;
  // Names, Full Paths, Copy Name and Delete, and the fallback More Commands...
  ASSERT_EQ(children->Next(2, fetched, &count), S_OK);
  ASSERT_EQ(count, 2u);
  IExplorerCommand *rest[3] = {};
  EXPECT_EQ(children->Next(3, rest, &count), S_FALSE);
  ASSERT_EQ(count, 2u);
  // Next hands over a reference with each pointer. Adopting takes it without adding another, so
  // each command is released exactly once.
  std::vector<ComPtr<IExplorerCommand>> all = {
      ComPtr<IExplorerCommand>::adopt(fetched[0]), ComPtr<IExplorerCommand>::adopt(fetched[1]),
      ComPtr<IExplorerCommand>::adopt(rest[0]), ComPtr<IExplorerCommand>::adopt(rest[1])};
  EXPECT_EQ(children->Next(1, rest, &count), S_FALSE);
  EXPECT_EQ(count, 0u);

  // A file together with an item that has no path of its own, such as a virtual folder.
  std::vector<ComPtr<IShellItem>> mixed_items;
  mixed_items.push_back(FakeShellItem::make(file(u"one.txt")));
  mixed_items.push_back(FakeShellItem::make(std::nullopt));
  auto file_and_virtual = FakeShellItemArray::make(std::move(mixed_items));

  struct Expected {
    std::wstring title_one;
    EXPCMDSTATE one_file;
    EXPCMDSTATE file_and_virtual;
  };
  // The text commands stay available with the virtual item in the selection, while copy-and-delete
  // is hidden. The fallback entry is listed but hidden in both cases, because stored commands
  // exist.
  const Expected expected[] = {{L"Name", ECS_ENABLED, ECS_ENABLED},
                               {L"Full Path", ECS_ENABLED, ECS_ENABLED},
                               {L"Copy Name and Delete", ECS_ENABLED, ECS_HIDDEN},
                               {L"More Commands...", ECS_HIDDEN, ECS_HIDDEN}};
  for (std::size_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(all[i]->GetTitle(one_file.get(), text.put()), S_OK);
    EXPECT_EQ(std::wstring(text.get()), expected[i].title_one) << i;
    // Starts as a value that no case expects, so a call that leaves the state unwritten is
    // noticed.
    EXPCMDSTATE state = ECS_DISABLED;
    EXPECT_EQ(all[i]->GetState(one_file.get(), FALSE, &state), S_OK);
    EXPECT_EQ(state, expected[i].one_file) << i;
    EXPECT_EQ(all[i]->GetState(file_and_virtual.get(), FALSE, &state), S_OK);
    EXPECT_EQ(state, expected[i].file_and_virtual) << i;
    // Without a selection every entry hides itself and still reports success, and invoking it does
    // nothing and succeeds too.
    EXPECT_EQ(all[i]->GetState(nullptr, FALSE, &state), S_OK);
    EXPECT_EQ(state, ECS_HIDDEN) << i;
    EXPECT_EQ(all[i]->Invoke(nullptr, nullptr), S_OK) << i;
    EXPECT_EQ(all[i]->GetIcon(nullptr, text.put()), E_NOTIMPL) << i;
  }
}

class HarnessWithFolderCommand : public ExtensionHarness {
protected:
  void SetUp() override {
    ExtensionHarness::SetUp();
    if (StoredCommandsFile::user_data_folder() != stored_.folder() / "Roaming")
      GTEST_SKIP() << "this system does not let a test redirect the per-user folder";
    temp_.make_folder(u"folder");
    // The names run from "fa" to "fs", the same ones that selection() builds again for its items.
    for (int i = 0; i < 19; ++i)
      temp_.write_file(u"f" + std::u16string(1, u'a' + i), "x");
  }

  // 19 files, then the folder; each look at an item's path takes `delay_ms`.
  ComPtr<IShellItemArray> selection(DWORD delay_ms) {
    std::vector<ComPtr<IShellItem>> items;
    // Runs at each look at an item's path and counts it. It keeps a pointer to the fixture, so the
    // items must not outlive the test.
    const auto slow = [this, delay_ms] {
      ++queries_;
      if (delay_ms) Sleep(delay_ms);
    };
    // The folder comes last on purpose: the rule needs at least one folder, so the answer is known
    // only after all 19 files have been passed.
    for (int i = 0; i < 20; ++i) {
      const std::u16string path = temp_.windows_path(i < 19 ? u"f" + std::u16string(1, u'a' + i)
                                                            : std::u16string(u"folder"));
      items.push_back(FakeShellItem::make(std::wstring(path.begin(), path.end()), slow));
    }
    return FakeShellItemArray::make(std::move(items));
  }

  test_support::TempFolder temp_;
  StoredCommandsFile stored_{folder_command_text()};
  int queries_ = 0;
};

TEST_F(HarnessWithFolderCommand, ClassificationGivesUpOnSlowItemsAfterEight) {
  auto root = dll_.create<IExplorerCommand>(clsid_explorer_commands_root);
  ASSERT_TRUE(root);
  ComPtr<IEnumExplorerCommand> children;
  ASSERT_EQ(root->EnumSubCommands(children.put()), S_OK);
  IExplorerCommand *raw = nullptr;
  // The list holds a single stored command, so the first entry is the one under test. The count
  // may be left out when just one entry is asked for.
  ASSERT_EQ(children->Next(1, &raw, nullptr), S_OK);
  auto folder_names = ComPtr<IExplorerCommand>::adopt(raw);

  // Fast items: all 20 are examined and the folder is found. Each item is
  // looked at once: the command has no filter, so its paths are not asked
  // for again, and asking again answers from what the first call learnt.
  auto fast = selection(0);
  EXPCMDSTATE state = ECS_HIDDEN;
  ASSERT_EQ(folder_names->GetState(fast.get(), FALSE, &state), S_OK);
  EXPECT_EQ(state, ECS_ENABLED);
  EXPECT_EQ(queries_, 20);
  ASSERT_EQ(folder_names->GetState(fast.get(), FALSE, &state), S_OK);
  EXPECT_EQ(state, ECS_ENABLED);
  EXPECT_EQ(queries_, 20);

  // Slow items (100 ms each): after the eighth, 800 ms have passed, so the walk
  // stops before it reaches the folder and the entry stays hidden.
  queries_ = 0;
  // A new array, so the answer remembered for the first selection does not apply and the items are
  // examined again.
  auto slow = selection(100);
  ASSERT_EQ(folder_names->GetState(slow.get(), FALSE, &state), S_OK);
  EXPECT_EQ(state, ECS_HIDDEN);
  // Seven items, about 700 ms, do not end the walk and the eighth does, so items 9 to 20 are not
  // looked at, the folder among them.
  EXPECT_EQ(queries_, 8);
}

} // namespace
