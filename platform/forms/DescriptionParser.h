#pragma once
// The parser of the description text, for the reader and the design-time tools: the object
// tree with every property's value, each with its line and its place in the text.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/Streaming.h"

namespace streaming_detail {

struct ObjectNode {
  AnsiString Name;
  AnsiString ClassName;
  int Line = 0;
  std::vector<TPropertyAssignment> Props;
  std::vector<ObjectNode> Children;
  // Offsets in the text: the object's keyword, each property's value (begin, end; in the order
  // of Props) and the end of its first run of properties (the first nested object's keyword, or
  // its "end").
  std::size_t Start = 0;
  std::vector<std::pair<std::size_t, std::size_t>> ValueSpans;
  std::size_t PropsEnd = 0;
};

// The root object of UTF-8 description text; errors are raised through Reader.Error. String
// values are Shift-JIS, or the text's own UTF-8 with Utf8Strings.
ObjectNode ParseDescription(const std::string& Utf8Text, const TReader& Reader, bool Utf8Strings = false);

}  // namespace streaming_detail
