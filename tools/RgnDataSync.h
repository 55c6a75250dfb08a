#pragma once
// Design-time upkeep of the region data that stored form descriptions hold for their shaped
// controls: every TRgn and TRgnBtn gets, as its "RgnData", exactly what assigning its named
// picture (RgnBitmap, Glyph1) through the control's property gives. Picture file names are
// taken relative to the description's folder. The rest of the description is kept byte for
// byte.
#include <string>
#include <vector>

#include "components/Region.h"

namespace rgndata {

// A shaped control of a description.
struct TShapeEntry {
  std::string Name;       // the component's name
  std::string ClassName;  // TRgn or TRgnBtn
  std::string Picture;    // the shaping picture's file name as stored (UTF-8); empty: none
  int Line = 0;           // line of the object's header
  bool HasStored = false; // the description holds an RgnData value for it
  TRgnDataBlock Stored;
};

// A description is read by the reader's parser (its string values kept as UTF-8); what it
// refuses is raised as an Exception with the reader's message, which names SourceName and
// the line. A property after an object's nested objects is refused too: RgnData is inserted
// after the object's own properties.

// The shaped controls of a description (UTF-8 text), in the order they appear.
std::vector<TShapeEntry> ScanDescription(const std::string& Utf8Text, const std::string& SourceName = "description");

// What the control's property writer stores for the picture: the region data of the picture
// file Folder/Picture (an empty block when Picture is empty). Raises an Exception naming
// the file when it cannot be read or converted.
TRgnDataBlock ConvertPicture(const std::string& ClassName, const std::string& Folder,
                             const std::string& Picture);

// The description with the RgnData of every shaped control set to what its picture gives
// (replaced in place, or added after the control's own properties). Raises an Exception
// naming the control when a picture cannot be read or converted.
std::string RefreshDescription(const std::string& Utf8Text, const std::string& Folder,
                               const std::string& SourceName = "description");

// Refreshes a description file; the file is rewritten (whole, through a temporary file) only
// when something changed. Returns whether it changed. On error the file is left as it was.
bool RefreshDescriptionFile(const std::string& Path);

// One line per shaped control of the description file whose stored RgnData is missing or not
// what its picture gives; empty when every one matches.
std::string CheckDescriptionFile(const std::string& Path);

}  // namespace rgndata
