#pragma once
// The parser of the description text, for the reader: the object tree with every property's
// value, each with its line.
#include <string>
#include <vector>

#include "platform/forms/Streaming.h"

namespace streaming_detail {

struct ObjectNode {
  AnsiString Name;
  AnsiString ClassName;
  int Line = 0;
  std::vector<TPropertyAssignment> Props;
  std::vector<ObjectNode> Children;
};

// The root object of UTF-8 description text; errors are raised through Reader.Error.
ObjectNode ParseDescription(const std::string& Utf8Text, const TReader& Reader);

}  // namespace streaming_detail
