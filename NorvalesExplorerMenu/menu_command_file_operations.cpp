// Renaming and deleting one item through the shell, so File Explorer can undo it.
#include "NorvalesExplorerMenu/menu_command_file_operations.h"

#include <windows.h>
// The shell's headers need windows.h first.
#include <shellapi.h>
#include <shobjidl.h>

#include <stdexcept>

#include "Libs/ExplorerMenuLib/com_ptr.h"
#include "core/long_path.h"
#include "core/number_text.h"
#include "core/platform/win32_text.h"
#include "core/text_conversion.h"
#include "core/win_error.h"

namespace {

enum class ShellResult { Done, Declined, NotAvailable };

// Some shells (Wine's among them) offer the file-operation object without its
// methods; those answer E_NOTIMPL and the caller takes the older route.
bool not_available(HRESULT hr) {
  return hr == E_NOTIMPL || hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE;
}

void check(HRESULT hr, const char *call) {
  if (FAILED(hr)) throw WinLastErrorException(call, static_cast<std::uint32_t>(hr));
}

// Queues one operation on a shell item of `path` and performs it with undo.
template <typename Queue> ShellResult run_shell_operation(const std::u16string &path, Queue queue) {
  ComPtr<IFileOperation> operation;
  HRESULT hr =
      CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(operation.put()));
  if (not_available(hr)) return ShellResult::NotAvailable;
  check(hr, "CoCreateInstance");
  hr = operation->SetOperationFlags(FOF_ALLOWUNDO);
  if (not_available(hr)) return ShellResult::NotAvailable;
  check(hr, "IFileOperation::SetOperationFlags");
  ComPtr<IShellItem> item;
  check(SHCreateItemFromParsingName(platform::as_wide(path), nullptr, IID_PPV_ARGS(item.put())),
        "SHCreateItemFromParsingName");
  hr = queue(operation.get(), item.get());
  if (not_available(hr)) return ShellResult::NotAvailable;
  check(hr, "IFileOperation");
  hr = operation->PerformOperations();
  if (not_available(hr)) return ShellResult::NotAvailable;
  check(hr, "IFileOperation::PerformOperations");
  BOOL aborted = FALSE;
  if (SUCCEEDED(operation->GetAnyOperationsAborted(&aborted)) && aborted)
    return ShellResult::Declined;
  return ShellResult::Done;
}

// Apartment-threaded COM for this call, unless the thread already has COM.
class ComScope {
public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope &) = delete;
  ComScope &operator=(const ComScope &) = delete;

private:
  HRESULT hr_;
};

} // namespace

void rename_item(const std::u16string &path, const std::u16string &new_name) {
  ComScope com;
  const ShellResult result = run_shell_operation(path, [&](IFileOperation *op, IShellItem *item) {
    return op->RenameItem(item, platform::as_wide(new_name), nullptr);
  });
  if (result == ShellResult::Declined)
    throw std::runtime_error("The item was not renamed: the operation was cancelled");
  if (result == ShellResult::Done) return;
  // Without the shell's operation: a plain rename in the same folder that
  // never replaces an item already called that.
  const std::u16string target = replace_file_name(path, new_name);
  if (!MoveFileExW(platform::as_wide(add_long_path_prefix(path)),
                   platform::as_wide(add_long_path_prefix(target)), 0))
    throw WinLastErrorException("MoveFileEx");
}

bool delete_item(const std::u16string &path) {
  ComScope com;
  const ShellResult result = run_shell_operation(
      path, [](IFileOperation *op, IShellItem *item) { return op->DeleteItem(item, nullptr); });
  if (result != ShellResult::NotAvailable) return result == ShellResult::Done;
  // The older shell call takes a list that ends with an empty entry, and no
  // long-path prefix.
  std::u16string list = remove_long_path_prefix(path);
  list.push_back(u'\0');
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = platform::as_wide(list);
  operation.fFlags = FOF_ALLOWUNDO;
  const int rc = SHFileOperationW(&operation);
  if (operation.fAnyOperationsAborted) return false;
  if (rc != 0) throw WinLastErrorException("SHFileOperation", static_cast<std::uint32_t>(rc));
  return true;
}
