#pragma once
// Helpers shared by the runtime tests: literal Shift-JIS text and temporary folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

 private:
  std::string path_;
};
