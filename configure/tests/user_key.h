// The process's HKEY_CURRENT_USER replaced by a key of its own under the real
// one, for as long as the object lives, whose shell folders put the roaming
// application data in a folder of the caller's: the window's settings and
// user files are then the run's own. Windows only.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <filesystem>
#include <string>

class TestUserKey {
public:
  explicit TestUserKey(const std::filesystem::path &roaming);
  ~TestUserKey();
  TestUserKey(const TestUserKey &) = delete;
  TestUserKey &operator=(const TestUserKey &) = delete;

  bool ok() const { return ok_; }

private:
  std::wstring name_;
  HKEY key_ = nullptr;
  bool ok_ = false;
};

#endif
