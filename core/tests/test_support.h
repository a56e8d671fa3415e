// Helpers the tests of every module share: temporary folder trees and the
// Windows form of their paths, the same in both builds.
#pragma once

#include "core/items.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace test_support {

// The Windows form of a path of this machine. Natively the Linux file system is
// drive Z:, as Wine shows it ("/tmp/x" is "Z:\tmp\x"); on Windows it is the path
// itself with backslashes only, as the shell names it ("sub/c.txt" in a folder
// is "...\sub\c.txt"): the long-path form of a path with a forward slash fails.
std::u16string windows_path(const std::filesystem::path &path);

// The folder of the running test program, where the build puts every program
// and the shipped data files.
std::filesystem::path binary_folder();

// The id of the running test program's process, for names no other test program uses.
unsigned long process_id();

// Makes a symbolic link at `link` to `target`, a folder link when the target
// is a folder. Returns why no link could be made, or an empty text when one
// was: some systems (Wine's stub among them) answer success and make nothing,
// so the link's path is looked at before it counts as made.
std::string make_symbolic_link(const std::filesystem::path &target,
                               const std::filesystem::path &link);

// Sets a file's size without writing its bytes (sparse where the system can),
// and checks the size it got: the C++ library of some Windows toolchains takes
// the size as a 32-bit offset and makes a 4 GiB file empty without an error.
// Throws when the file did not get the size.
void set_file_size(const std::filesystem::path &file, std::uintmax_t size);

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::filesystem::path &path() const { return path_; }
  // The folder's Windows form, without a trailing backslash.
  std::u16string windows_path() const { return test_support::windows_path(path_); }
  // The Windows form of a path inside the folder ("a/b" gives "...\a\b").
  std::u16string windows_path(std::u16string_view relative) const;

  // Writes a file (making its folders) and returns its full path.
  std::filesystem::path write_file(std::u16string_view relative,
                                   std::string_view content = {}) const;
  std::filesystem::path make_folder(std::u16string_view relative) const;

private:
  std::filesystem::path path_;
};

// While it lives, every folder listing stops until release(), as a listing
// of an unreachable network share does, and then finds an empty folder.
class StuckListing {
public:
  StuckListing();
  ~StuckListing(); // releases and restores the file system
  StuckListing(const StuckListing &) = delete;
  StuckListing &operator=(const StuckListing &) = delete;

  // Whether a listing began within the time.
  [[nodiscard]] bool wait_until_entered(std::chrono::milliseconds timeout);
  void release();
  // Whether any listing has come back yet.
  bool returned();

private:
  std::optional<std::vector<NVItemInfo>> list(const std::u16string &folder_path);

  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
  bool returned_ = false;
  FolderLister lister_;
};

} // namespace test_support
