#pragma once
// The check every form read from a stored description passes: each field it publishes holds a
// component afterwards. A field left null is one the description never sets (or sets under
// another name).
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"

namespace korinta::test {

// Use as EXPECT_TRUE(EveryPublishedFieldSet(form)); a failure names every null field.
inline ::testing::AssertionResult EveryPublishedFieldSet(TComponent* Form) {
  std::string unset;
  int fields = 0;
  Form->PublishedTable().ForEachField([&](const AnsiString& Name, const TComponent* Value) {
    ++fields;
    if (!Value) unset += (unset.empty() ? "" : ", ") + SjisToUtf8(Name);
  });
  if (fields == 0) return ::testing::AssertionFailure() << SjisToUtf8(Form->Name()) << " publishes no fields";
  if (!unset.empty())
    return ::testing::AssertionFailure() << SjisToUtf8(Form->Name()) << ": no component was read into " << unset;
  return ::testing::AssertionSuccess();
}

}  // namespace korinta::test
