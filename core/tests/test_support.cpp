// Temporary folders and path forms for the tests.
#include "core/tests/test_support.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#include <unistd.h>
#endif

#include "core/platform/known_folders.h"

namespace test_support {

namespace fs = std::filesystem;

// Gives tests paths, links, files of a chosen size, temporary folders and a folder listing that
// can be held still. A TempFolder makes its own folder on construction, builds its other paths
// from that root and removes the tree on destruction. A StuckListing installs itself as the folder
// lister, and its three flags, guarded by one mutex and signalled through one condition variable,
// carry the progress of a listing between threads. Failures to set up a file throw, while a failed
// cleanup is only printed.
std::u16string windows_path(const fs::path &path) {
#ifdef _WIN32
  return fs::path(path).make_preferred().u16string();
#else
  // Made absolute and normalised by text alone, without resolving links: "/tmp/a/../x/" becomes
  // "Z:/tmp/x/", and the steps below turn it into "Z:\tmp\x".
  std::u16string text = u"Z:" + fs::absolute(path).lexically_normal().u16string();
  for (auto &c : text)
    if (c == u'/') c = u'\\';
  // The first three characters are the root "Z:\", which must keep its backslash to remain a root.
  while (text.size() > 3 && text.back() == u'\\')
    text.pop_back();
  return text;
#endif
}

fs::path binary_folder() {
#ifdef _WIN32
  return fs::path(platform::module_file_name(nullptr)).parent_path();
#else
  return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

unsigned long process_id() {
#ifdef _WIN32
  return static_cast<unsigned long>(GetCurrentProcessId());
#else
  return static_cast<unsigned long>(getpid());
#endif
}

std::string make_symbolic_link(const fs::path &target, const fs::path &link) {
  std::error_code error;
  // Windows keeps folder links and file links apart, so the kind must be chosen up front. A target
  // that does not exist counts as no folder and gets a file link.
  if (fs::is_directory(target, error))
    fs::create_directory_symlink(target, link, error);
  else
    fs::create_symlink(target, link, error);
  if (error) return "cannot make a link here: " + error.message();
  // symlink_status looks at the link itself and does not follow it, so a link to a missing target
  // still counts as made.
  if (!fs::exists(fs::symlink_status(link, error)))
    return "making a link reported success but left nothing there";
  return {};
}

// The file must already exist: neither branch creates one.
void set_file_size(const fs::path &file, std::uintmax_t size) {
  bool set = false;
#ifdef _WIN32
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    set = SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) != 0;
    CloseHandle(handle);
  }
#else
  // With a 32-bit offset the cast below would cut 4 GiB to 0.
  static_assert(sizeof(off_t) >= sizeof(std::int64_t), "file sizes need a 64-bit offset");
  set = truncate(file.c_str(), static_cast<off_t>(size)) == 0;
#endif
  std::error_code error;
  if (!set || fs::file_size(file, error) != size || error)
    throw std::runtime_error("could not make a sparse file of " + std::to_string(size) + " bytes");
}

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  const auto pid = process_id();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // create_directories returns false when the folder is already there, and the next counter value
  // is then tried. Real failures throw, so they do not keep the loop going. The process id
  // separates programs running together, the time separates a reused id, and the counter separates
  // folders within one process.
  for (;;) {
    path_ = fs::temp_directory_path() / ("pelorin-test-" + std::to_string(pid) + "-" +
                                         std::to_string(stamp) + "-" + std::to_string(counter++));
    if (fs::create_directories(path_)) break;
  }
  // Resolves links in the temporary folder's own path. This needs an existing folder, so it comes
  // after the creation.
  path_ = fs::canonical(path_);
}

namespace {

#ifdef _WIN32
// Removes a folder and everything in it through the long form of its path
// (\\?\C:\...), which reaches what a test made past the old path limit; the
// C++ library's remove_all goes through the plain form and stops there.
// Each level's search record is on the heap: a test nests folders a thousand
// deep.
bool remove_tree(const std::wstring &folder, std::string &failure) {
  const auto record = std::make_unique<WIN32_FIND_DATAW>();
  WIN32_FIND_DATAW &found = *record;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following ".." would climb out of the folder and remove its parent's contents.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // A folder link or junction is not entered: RemoveDirectoryW below takes away the link and
      // leaves what it points to alone.
      const bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                             !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
      // DeleteFileW refuses a read-only file, so the attribute is cleared first.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      if (is_folder) {
        // The result can be ignored because the shared failure text records it, and the walk goes
        // on to remove what it still can.
        remove_tree(path, failure);
      } else if (!((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                       ? RemoveDirectoryW(path.c_str())
                       : DeleteFileW(path.c_str()))) {
        failure = "error " + std::to_string(GetLastError()) + " for a file in it";
      }
    } while (FindNextFileW(search, &found));
    // An open search holds the folder, so it must be closed before the folder can be removed.
    FindClose(search);
  }
  if (!RemoveDirectoryW(folder.c_str())) {
    // A message from deeper down is kept, as it names the cause; this folder's own error would
    // often just say that it is not empty.
    if (failure.empty()) failure = "error " + std::to_string(GetLastError());
    return false;
  }
  return failure.empty();
}
#endif

} // namespace

TempFolder::~TempFolder() {
  std::string failure;
#ifdef _WIN32
  const std::wstring plain = fs::path(path_).make_preferred().wstring();
  // The prefix turns off Windows' own path clean-up, so forward slashes had to go first. A path
  // already starting with two backslashes is passed as it is.
  remove_tree(plain.starts_with(L"\\\\") ? plain : L"\\\\?\\" + plain, failure);
#else
  std::error_code error;
  fs::remove_all(path_, error);
  if (error) failure = error.message();
#endif
  if (!failure.empty())
    std::fprintf(stderr, "test support: %s was not removed: %s\n", path_.string().c_str(),
                 failure.c_str());
}

std::u16string TempFolder::windows_path(std::u16string_view relative) const {
  std::u16string text = windows_path();
  // An empty relative path gives the folder itself, without a trailing backslash.
  if (!relative.empty()) {
    text += u'\\';
    for (char16_t c : relative)
      text += c == u'/' ? u'\\' : c;
  }
  return text;
}

fs::path TempFolder::write_file(std::u16string_view relative, std::string_view content) const {
  // The path must be relative: joining an absolute one would replace path_ and write outside the
  // folder.
  const fs::path file = path_ / fs::path(std::u16string(relative));
  fs::create_directories(file.parent_path());
  // Binary mode keeps the bytes exact; text mode on Windows would turn "\n" into "\r\n" and change
  // the size.
  std::ofstream out(file, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write test file");
  return file;
}

fs::path TempFolder::make_folder(std::u16string_view relative) const {
  const fs::path folder = path_ / fs::path(std::u16string(relative));
  fs::create_directories(folder);
  return folder;
}

StuckListing::StuckListing()
    : lister_([this](const std::u16string &folder_path) { return list(folder_path); }) {
  // The address of the member is handed over, and its lambda holds this, so the object must stay
  // in place while installed.
  set_folder_lister(&lister_);
}

StuckListing::~StuckListing() {
  release();
  set_folder_lister(nullptr);
}

bool StuckListing::wait_until_entered(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The flag is never reset, so a listing that began before this call is seen at once.
  return changed_.wait_for(lock, timeout, [&] { return entered_; });
}

void StuckListing::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stays set, so later listings pass straight through without stopping.
  released_ = true;
  changed_.notify_all();
}

bool StuckListing::returned() {
  std::lock_guard<std::mutex> lock(mutex_);
  return returned_;
}

std::optional<std::vector<NVItemInfo>> StuckListing::list(const std::u16string &) {
  std::unique_lock<std::mutex> lock(mutex_);
  entered_ = true;
  changed_.notify_all();
  // Waiting gives up the mutex, which lets release() and wait_until_entered() take it while the
  // listing is held.
  changed_.wait(lock, [&] { return released_; });
  returned_ = true;
  return std::vector<NVItemInfo>();
}

} // namespace test_support
