// The entry that opens the multi-rename dialog of the multi-rename library.
#include "NorvalesExplorerMenu/menu_command_tessaly.h"

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "commands/nv_command_base.h"
#include "core/platform/win32_text.h"

namespace {

using RunMultirename = void(__cdecl *)(HWND owner, std::int32_t count, const wchar_t *const *paths);

// Frees the library at the end of the call, however the call ends.
class Library {
public:
  explicit Library(const std::u16string &path)
      // Loaded by full path, and its own dependencies only from its folder and
      // the system folder, never from the current or a search-path folder.
      : module_(LoadLibraryExW(platform::as_wide(path), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
  ~Library() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  Library(const Library &) = delete;
  Library &operator=(const Library &) = delete;
  HMODULE get() const { return module_; }

private:
  HMODULE module_;
};

} // namespace

TessalyCommand::TessalyCommand(std::shared_ptr<const NVCommandBase> command, std::int32_t index,
                               std::u16string module_folder)
    : MenuCommandBase(std::move(command), index), module_folder_(std::move(module_folder)) {}

bool TessalyCommand::is_visible(NVExplorerCommandContext &context) const {
  return context.item_count() > 1;
}

void TessalyCommand::execute(NVExplorerCommandContext &context) const {
  const std::vector<std::u16string> &paths = context.paths();
  std::vector<const wchar_t *> pointers;
  pointers.reserve(paths.size());
  for (const auto &path : paths)
    pointers.push_back(platform::as_wide(path));
  HWND owner = context.owner_window();
  const Library library(module_folder_ + library_name);
  if (library.get() == nullptr) return;
  // Through void* because FARPROC has no parameters; the export's type is fixed.
  const auto run = reinterpret_cast<RunMultirename>(
      reinterpret_cast<void *>(GetProcAddress(library.get(), "run_multirename")));
  if (run == nullptr) return;
  run(owner, static_cast<std::int32_t>(pointers.size()), pointers.data());
}

void TessalyCommand::install(const std::u16string &module_folder) {
  register_menu_command_factory(NVCommandBase::MultiRename,
                                [module_folder](std::shared_ptr<const NVCommandBase> command,
                                                std::int32_t index) -> MenuNodePtr {
                                  return std::make_shared<TessalyCommand>(std::move(command), index,
                                                                          module_folder);
                                });
}
