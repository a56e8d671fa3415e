// The rows self-registration writes, the order it writes them in, and what a
// refused write leaves behind.
#include "NorvalesExplorerMenu/registration.h"

#include <olectl.h>

#include <gtest/gtest.h>

namespace {

// Checks which registry rows describe the context menu handler and how registration behaves when a
// write is refused or the module path is too long. The row test pins content and order, and the
// indexes in the refusal cases rely on that order: 3 is the files handler, 4 the folders handler
// and 5 the approved list. Those later tests pass a RecordingTarget to
// register_context_menu_handler, so they see each attempt without touching the registry.
const std::u16string kClsid = u"{5e0a7c31-92d4-4b8f-a6e1-3c7d90b2f418}";

TEST(Registration, ClsidTextIsLowerCaseWithBraces) {
  EXPECT_EQ(context_menu_clsid_text(), kClsid);
  // 32 hex digits, 4 hyphens and 2 braces.
  EXPECT_EQ(context_menu_clsid_text().size(), 38u);
}

TEST(Registration, RowsNameTheHandlerForFilesAndFolders) {
  const std::u16string module = u"C:\\Program Files\\Pelorin\\PelorinExplorerMenu.dll";
  const auto rows = registration_rows(module);
  struct Expected {
    HKEY root;
    std::u16string subkey;
    std::u16string name;
    std::u16string data;
  };
  const Expected expected[] = {
      {HKEY_CLASSES_ROOT, u"CLSID\\" + kClsid, u"", u"Pelorin Shell Extension"},
      {HKEY_CLASSES_ROOT, u"CLSID\\" + kClsid + u"\\InProcServer32", u"", module},
      {HKEY_CLASSES_ROOT, u"CLSID\\" + kClsid + u"\\InProcServer32", u"ThreadingModel",
       u"Apartment"},
      {HKEY_CLASSES_ROOT, u"*\\shellex\\ContextMenuHandlers\\Pelorin", u"", kClsid},
      {HKEY_CLASSES_ROOT, u"Directory\\shellex\\ContextMenuHandlers\\Pelorin", u"", kClsid},
      {HKEY_LOCAL_MACHINE,
       u"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved", kClsid,
       u"Pelorin Shell Extension"},
  };
  // Has to stop the test on a mismatch: the loop below runs to rows.size() and would read past the
  // end of expected if there were more rows.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].root, expected[i].root) << "row " << i;
    EXPECT_EQ(rows[i].subkey, expected[i].subkey) << "row " << i;
    EXPECT_EQ(rows[i].name, expected[i].name) << "row " << i;
    EXPECT_EQ(rows[i].data, expected[i].data) << "row " << i;
  }
}

// Records writes and refuses the one at `refuse_at` (0-based), if any.
class RecordingTarget final : public RegistrationTarget {
public:
  explicit RecordingTarget(int refuse_at = -1) : refuse_at_(refuse_at) {}

  bool write(const RegistryStringRow &row) override {
    // Counted before the refusal check, so a refused write is an attempt but not a written row:
    // refusing index 3 leaves attempts at 4 and written at 3. The default of -1 matches no index.
    const int index = attempts++;
    if (index == refuse_at_) return false;
    written.push_back(row);
    return true;
  }
  void notify_associations_changed() override { ++notifications; }

  int attempts = 0;
  std::vector<RegistryStringRow> written;
  int notifications = 0;

private:
  int refuse_at_;
};

TEST(Registration, RefusedWrites) {
  struct Case {
    const char *name;
    int refuse_at;
    HRESULT expected;
    std::size_t written;
    int notifications;
  };
  const Case cases[] = {
      {"AllWritten", -1, S_OK, 6, 1},
      {"FirstRefused", 0, SELFREG_E_CLASS, 0, 0},
      {"FilesHandlerRefused", 3, SELFREG_E_CLASS, 3, 0},
      {"FoldersHandlerRefused", 4, SELFREG_E_CLASS, 4, 0},
      // A user without write access to the machine's approved list still registers.
      {"ApprovedListRefused", 5, S_OK, 5, 1},
  };
  for (const Case &c : cases) {
    RecordingTarget target(c.refuse_at);
    EXPECT_EQ(register_context_menu_handler(u"C:\\x.dll", target), c.expected) << c.name;
    EXPECT_EQ(target.written.size(), c.written) << c.name;
    EXPECT_EQ(target.notifications, c.notifications) << c.name;
    // Leaves out -1, which refuses nothing, and 5, the last row, after which there is nothing left
    // to try.
    if (c.refuse_at >= 0 && c.refuse_at < 5) {
      // Nothing after the refused row is tried.
      EXPECT_EQ(target.attempts, c.refuse_at + 1) << c.name;
    }
  }
}

TEST(Registration, AModulePathPastTheLimitWritesNothing) {
  struct Case {
    std::size_t length;
    HRESULT expected;
    std::size_t written;
  };
  const Case cases[] = {
      {MAX_PATH - 1, S_OK, 6},
      {MAX_PATH, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), 0},
      {400, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), 0},
  };
  for (const Case &c : cases) {
    // A drive, a folder of padding and the file name: `length` characters in all.
    const std::u16string file = u"\\PelorinExplorerMenu.dll";
    // The fixed parts take 3 + 24 characters, so a length of 260 gets 233 of padding. A length
    // below 27 would wrap the unsigned subtraction.
    const std::u16string path = u"C:\\" + std::u16string(c.length - 3 - file.size(), u'x') + file;
    ASSERT_EQ(path.size(), c.length);
    RecordingTarget target;
    EXPECT_EQ(register_context_menu_handler(path, target), c.expected) << c.length;
    // This target refuses nothing, so attempts equals the rows written; 0 shows that the length is
    // rejected before the first write.
    EXPECT_EQ(target.attempts, static_cast<int>(c.written)) << c.length;
    EXPECT_EQ(target.notifications, c.written == 0 ? 0 : 1) << c.length;
  }
  // Win32 error 122 is 0x7A, placed under the failure bit and facility 7.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), static_cast<HRESULT>(0x8007007A));
}

} // namespace
