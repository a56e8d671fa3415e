// Our COM pieces: the exception guard, QueryInterface over the interface list,
// the class table and its factories, the retryable set-up and module paths.
#include "Libs/ExplorerMenuLib/class_factory.h"
#include "Libs/ExplorerMenuLib/com_object.h"
#include "Libs/ExplorerMenuLib/com_ptr.h"
#include "Libs/ExplorerMenuLib/module_path.h"
#include "Libs/ExplorerMenuLib/retryable_once.h"

#include <oleidl.h>
#include <servprov.h>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Checks the COM building blocks by what callers can observe: returned HRESULTs, cleared out
// pointers, destroyed objects and the module lock count. TwoFaces serves as the sample object,
// made directly in some tests and through the class table's factories in others. The lock count is
// shared by the whole process, so tests compare it with a value read beforehand instead of with
// zero. References must be dropped before such a comparison, since a living object counts too.
TEST(GuardedComCall, TurnsEscapingExceptionsIntoHresults) {
  struct Case {
    const char *name;
    std::function<HRESULT()> body;
    HRESULT expected;
  };
  const Case cases[] = {
      {"Returns", [] { return S_FALSE; }, S_FALSE},
      {"BadAlloc", []() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY},
      {"Carried", []() -> HRESULT { throw HResultError(E_ACCESSDENIED, "no"); }, E_ACCESSDENIED},
      {"Standard", []() -> HRESULT { throw std::runtime_error("x"); },
       HRESULT_FROM_WIN32(ERROR_UNHANDLED_EXCEPTION)},
      {"NotStandard", []() -> HRESULT { throw 3.5; },
       HRESULT_FROM_WIN32(ERROR_UNHANDLED_EXCEPTION)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(guarded_com_call(c.body), c.expected) << c.name;
}

// An object with two interfaces; it notes its destruction.
class TwoFaces final : public ComObject<IOleWindow, IServiceProvider> {
public:
  // The flag is borrowed and must outlive the object. Null means that the destruction is not
  // noted.
  explicit TwoFaces(bool *destroyed = nullptr) : destroyed_(destroyed) {}
  ~TwoFaces() override {
    if (destroyed_) *destroyed_ = true;
  }
  STDMETHODIMP GetWindow(HWND *window) noexcept override {
    *window = nullptr;
    return E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP QueryService(REFGUID, REFIID, void **out) noexcept override {
    *out = nullptr;
    return E_NOINTERFACE;
  }

private:
  bool *destroyed_;
};

TEST(ComObject, QueryInterfaceFollowsTheInterfaceList) {
  bool destroyed = false;
  auto object = ComPtr<IOleWindow>::adopt(new TwoFaces(&destroyed));
  // Each of the two interfaces brings its own IUnknown base, so the object has to settle on one of
  // them. COM compares IUnknown pointers to decide whether two interfaces belong to the same
  // object.
  ComPtr<IUnknown> unknown_a = object.query<IUnknown>();
  ComPtr<IServiceProvider> provider = object.query<IServiceProvider>();
  ASSERT_TRUE(unknown_a && provider);
  // One identity whichever interface it is asked through.
  EXPECT_EQ(provider.query<IUnknown>().get(), unknown_a.get());
  EXPECT_EQ(provider.query<IOleWindow>().get(), object.get());

  // Starts as a non-null value, so the null found afterwards shows that the failed query cleared
  // it.
  void *out = reinterpret_cast<void *>(1);
  EXPECT_EQ(object->QueryInterface(__uuidof(IClassFactory), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object->QueryInterface(__uuidof(IUnknown), nullptr), E_POINTER);

  // Three references are held, one for each pointer. Dropping two must leave the object alive, and
  // the last one, held through the other interface, must destroy it.
  object.reset();
  unknown_a.reset();
  EXPECT_FALSE(destroyed);
  provider.reset();
  EXPECT_TRUE(destroyed);
}

TEST(ComObject, CountsInTheModuleWhileItLives) {
  const long before = module_lock_count();
  auto object = ComPtr<IOleWindow>::adopt(new TwoFaces());
  EXPECT_EQ(module_lock_count(), before + 1);
  object.reset();
  EXPECT_EQ(module_lock_count(), before);
}

constexpr CLSID kFirstClass = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from the first id in the last byte only, so a lookup that compared less than the whole
// id would confuse the two classes.
constexpr CLSID kSecondClass = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr CLSID kUnknownClass = {0x99999999, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

// Both rows create the same type, so different factories for them show that a factory belongs to a
// class id, not to the type it makes.
const ComClassRow kRows[] = {
    {&kFirstClass, &create_com_object<TwoFaces>},
    {&kSecondClass, &create_com_object<TwoFaces>},
};

TEST(ComClassTable, ServesItsClassesWithOneFactoryEach) {
  ComClassTable table(kRows);
  ComPtr<IClassFactory> first;
  ComPtr<IClassFactory> again;
  ComPtr<IClassFactory> second;
  ASSERT_EQ(table.get_class_object(kFirstClass, __uuidof(IClassFactory), first.put_void()), S_OK);
  ASSERT_EQ(table.get_class_object(kFirstClass, __uuidof(IClassFactory), again.put_void()), S_OK);
  ASSERT_EQ(table.get_class_object(kSecondClass, __uuidof(IClassFactory), second.put_void()), S_OK);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_NE(first.get(), second.get());

  void *out = reinterpret_cast<void *>(1);
  EXPECT_EQ(table.get_class_object(kUnknownClass, __uuidof(IClassFactory), &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void *>(1);
  // The class is known here but its factory lacks the interface, so the error differs from that
  // for an unknown class. The out pointer is cleared in both cases.
  EXPECT_EQ(table.get_class_object(kFirstClass, __uuidof(IOleWindow), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ComClassTable, FactoriesCreateLockAndRefuseAggregation) {
  ComClassTable table(kRows);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(table.get_class_object(kFirstClass, __uuidof(IClassFactory), factory.put_void()), S_OK);
  // Factories themselves do not keep the module loaded.
  const long before = module_lock_count();

  ComPtr<IServiceProvider> object;
  EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(IServiceProvider), object.put_void()), S_OK);
  EXPECT_TRUE(object);
  EXPECT_EQ(module_lock_count(), before + 1);
  object.reset();
  EXPECT_EQ(module_lock_count(), before);

  // A failed query destroys the new object.
  void *out = reinterpret_cast<void *>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(IClassFactory), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(module_lock_count(), before);

  auto outer = ComPtr<IOleWindow>::adopt(new TwoFaces());
  out = reinterpret_cast<void *>(1);
  // IUnknown is the interface that COM allows an aggregating caller to ask for, so this refusal is
  // about the outer object and not about the interface requested.
  EXPECT_EQ(factory->CreateInstance(outer.get(), __uuidof(IUnknown), &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  // The outer object counts in the module as well, so it has to go before the lock count is
  // compared with `before` again.
  outer.reset();

  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(module_lock_count(), before + 1);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(module_lock_count(), before);
}

TEST(RetryableOnce, RunsAgainAfterAFailureAndNeverAfterASuccess) {
  RetryableOnce once;
  int runs = 0;
  // Counts before it throws, so `runs` shows how often the body was entered, failed runs included.
  const auto failing = [&] {
    ++runs;
    throw std::runtime_error("GetModuleFileName failed");
  };
  EXPECT_THROW(once.run(failing), std::runtime_error);
  EXPECT_THROW(once.run(failing), std::runtime_error);
  EXPECT_EQ(runs, 2);
  once.run([&] { ++runs; });
  once.run([&] { ++runs; });
  // Two failed runs and the first successful one make 3. The fourth call returns without running
  // its body.
  EXPECT_EQ(runs, 3);
}

TEST(ModuleFilePath, ReadsThePathOfTheProgram) {
  wchar_t expected[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, expected, MAX_PATH), 0u);
  std::u16string path;
  ASSERT_EQ(module_file_path(nullptr, path), S_OK);
  // The two strings have different character types, so the path is copied unit by unit into a wide
  // string for the comparison.
  EXPECT_EQ(std::wstring(path.begin(), path.end()), std::wstring(expected));

  // `path` still holds the program's path from the successful call, so finding it empty shows that
  // a failure clears the output.
  EXPECT_NE(module_file_path(reinterpret_cast<HMODULE>(0x10), path), S_OK);
  EXPECT_TRUE(path.empty());
}

} // namespace
