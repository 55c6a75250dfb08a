#pragma once
// Small helpers of the fuzz targets.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/rtl/AnsiString.h"

// The input as bytes of text.
inline AnsiString InputText(const uint8_t* Data, size_t Size) {
  return AnsiString(reinterpret_cast<const char*>(Data), Size);
}

// A folder of this process for the files a target writes; made once, with a closing "/", and
// removed when the program ends normally.
inline const std::string& FuzzFolder() {
  static std::string folder;
  if (folder.empty()) {
    // In memory where the system has it: the saves sync every file.
    std::string tmpl = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/korinta-fuzz-XXXXXX" : "/tmp/korinta-fuzz-XXXXXX";
    const char* made = ::mkdtemp(tmpl.data());
    if (!made) std::abort();
    folder = std::string(made) + "/";
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  }
  return folder;
}

// Ends the program when a property that must hold does not (a finding, not a refusal).
#define FUZZ_CHECK(cond)                                                   \
  do {                                                                     \
    if (!(cond)) {                                                         \
      ::write(2, "check failed: " #cond "\n", sizeof("check failed: " #cond "\n") - 1); \
      std::abort();                                                        \
    }                                                                      \
  } while (0)
