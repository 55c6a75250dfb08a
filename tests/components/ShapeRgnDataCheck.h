#pragma once
// For tests of the programs' stored form descriptions: every shaped control (TRgn, TRgnBtn) of
// a description holds as "RgnData" exactly what the design-time conversion gives for the
// picture it names.
//
//   EXPECT_TRUE(RgnDataIsCurrent(KORINTA_SOURCE_DIR "/client/Unit1.desc"));
//
// Link the test with rgndata_sync. When it fails, run rgndata_tool on the description.
#include <gtest/gtest.h>

#include <string>

#include "tools/RgnDataSync.h"

inline ::testing::AssertionResult RgnDataIsCurrent(const std::string& DescriptionPath) {
  const std::string report = rgndata::CheckDescriptionFile(DescriptionPath);
  if (report.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << report << "(refresh it with: rgndata_tool " << DescriptionPath << ")";
}
