// Fills in or refreshes the stored region data ("RgnData") of the shaped controls of form
// descriptions from the pictures the descriptions name.
//
//   rgndata_tool <description>...          rewrite each description whose region data is stale
//   rgndata_tool --check <description>...  only report; exit status 1 when any is stale
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/RgnDataSync.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: rgndata_tool [--check] <description>...\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0)
      check = true;
    else if (argv[i][0] == '-')
      return Usage();
    else
      files.emplace_back(argv[i]);
  }
  if (files.empty()) return Usage();

  int status = 0;
  for (const std::string& file : files) {
    if (check) {
      const std::string report = rgndata::CheckDescriptionFile(file);
      if (!report.empty()) {
        std::fputs(report.c_str(), stderr);
        status = 1;
      }
      continue;
    }
    try {
      const bool changed = rgndata::RefreshDescriptionFile(file);
      std::printf("%s: %s\n", file.c_str(), changed ? "region data written" : "up to date");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      status = 1;
    }
  }
  return status;
}
