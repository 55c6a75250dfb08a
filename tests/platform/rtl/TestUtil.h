#pragma once
// Helpers shared by the runtime tests: literal Shift-JIS text, temporary folders and children
// that run as an ordinary user.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

// The UTF-8 text as Shift-JIS bytes (for expectations written in the test source).
inline AnsiString SJ(const char* utf8) { return Utf8ToSjis(utf8); }

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/korinta-test-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    path_ += '/';
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  AnsiString File(const std::string& name) const { return path_ + name; }
  // The names of every entry in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// The account RunInChild(..., true) runs as: root steps down to "nobody", so that permission
// bits count for the child as they do for any ordinary user.
inline uid_t UserUid() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }
inline gid_t UserGid() { return ::geteuid() == 0 ? 65534 : ::getegid(); }
// Gives a path to that account (nothing to do for an ordinary user).
inline void GiveToUser(const std::string& path) {
  if (::geteuid() == 0 && ::chown(path.c_str(), UserUid(), UserGid()) != 0) ADD_FAILURE() << "chown " << path;
}

// The exit codes of a child that could not step down or whose work raised.
constexpr int kChildCannotStepDown = 126;
constexpr int kChildRaised = 125;

// Runs Work in a forked child (as UserUid() when AsUser) and gives its exit code, or -1 when
// the child ended otherwise.
inline int RunInChild(const std::function<int()>& work, bool asUser = false) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (asUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(UserGid()) != 0 || ::setuid(UserUid()) != 0))
      ::_exit(kChildCannotStepDown);
    int rc = kChildRaised;
    try {
      rc = work();
    } catch (...) {
    }
    ::_exit(rc);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The file's content, or "<missing>".
inline std::string ContentOf(const std::string& path) {
  try {
    return LoadFileBytes(path);
  } catch (const EFOpenError&) {
    return "<missing>";
  }
}
