/*
 * Keeps the RgnData values in form description texts in step with the pictures they name. A text
 * is parsed with the reader's parser and checked so that each object's properties come before its
 * nested objects. Collect then walks the tree and picks out TRgn and TRgnBtn objects, with their
 * picture file name and any stored RgnData. ConvertPicture turns a picture into region data by
 * loading it into a control of that class. RefreshDescription and RefreshDescriptionFile replace
 * or insert RgnData text in place and leave all other text as it was, while CheckDescriptionFile
 * only compares and reports.
 */
#include "tools/RgnDataSync.h"

#include <QString>

#include "platform/forms/DescriptionParser.h"
#include "platform/forms/Streaming.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace rgndata {
namespace {

// The tool's errors are Exceptions like the reader's; it builds their texts in UTF-8 (what()
// gives them back so).
Exception ToolError(const std::string& Utf8Text) { return Exception(QStringToSjisLossy(QString::fromStdString(Utf8Text))); }

using streaming_detail::ObjectNode;

// The description's object tree, by the reader's parser, with string values kept as the text's
// UTF-8; its errors are the reader's.
ObjectNode Parse(const std::string& Text, const std::string& SourceName) {
  TReader reader(nullptr, QStringToSjisLossy(QString::fromStdString(SourceName)), AnsiString());
  return streaming_detail::ParseDescription(Text, reader, true);
}

// The tool inserts a missing RgnData after an object's own properties: they must come before
// its nested objects.
void CheckPropertyOrder(const std::string& SourceName, const ObjectNode& Node) {
  // ValueSpans[i].first is where property i's value begins, and a value that starts past PropsEnd
  // lies after nested objects. The check covers the whole tree, and Refresh relies on it so that
  // an insertion at PropsEnd comes before any edit inside a child.
  for (std::size_t i = 0; i < Node.Props.size(); ++i)
    if (Node.ValueSpans[i].first > Node.PropsEnd)
      throw ToolError(SourceName + " (" + std::to_string(Node.Props[i].Line) + " 行): " +
                               SjisToUtf8("入れ子のオブジェクトの後にプロパティがあります"_sj));
  for (const ObjectNode& child : Node.Children) CheckPropertyOrder(SourceName, child);
}

ObjectNode ParseForTool(const std::string& Text, const std::string& SourceName) {
  ObjectNode root = Parse(Text, SourceName);
  CheckPropertyOrder(SourceName, root);
  return root;
}

std::size_t LineStart(const std::string& Text, std::size_t At) {
  // The search starts one before At, so a newline at At itself is not taken. At 0, or with no
  // earlier newline, the line starts at 0.
  const std::size_t nl = At == 0 ? std::string::npos : Text.rfind('\n', At - 1);
  return nl == std::string::npos ? 0 : nl + 1;
}

bool OnlyBlanksBefore(const std::string& Text, std::size_t At) {
  for (std::size_t i = LineStart(Text, At); i < At; ++i)
    if (Text[i] != ' ' && Text[i] != '\t') return false;
  return true;
}

// Only these two classes are treated as shaped, and each names the property that holds its
// picture's file name. Any other class gives null and is skipped by Collect.
const char* PictureProperty(const std::string& ClassName) {
  if (SameText(ClassName, "TRgn")) return "RgnBitmap.FileName";
  if (SameText(ClassName, "TRgnBtn")) return "Glyph1.FileName";
  return nullptr;
}

struct Found {
  const ObjectNode* Object;
  TShapeEntry Entry;
};

// The walk is pre-order: an object is pushed before its children, so the entries follow the text
// from front to back.
void Collect(const ObjectNode& O, std::vector<Found>& Out) {
  if (const char* picture = PictureProperty(O.ClassName)) {
    Found f{&O, {}};
    f.Entry.Name = O.Name;
    f.Entry.ClassName = O.ClassName;
    f.Entry.Line = O.Line;
    for (const TPropertyAssignment& p : O.Props) {
      if (SameText(p.Name, picture)) {
        f.Entry.Picture = p.Value.AsString();  // UTF-8; another kind of value is refused
      } else if (SameText(p.Name, "RgnData") && !f.Entry.HasStored) {
        f.Entry.HasStored = true;
        if (p.Value.Kind == vaBinary) f.Entry.Stored.assign(p.Value.Str.begin(), p.Value.Str.end());
      }
    }
    Out.push_back(std::move(f));
  }
  for (const ObjectNode& child : O.Children) Collect(child, Out);
}

std::vector<Found> FindShapes(const ObjectNode& Root) {
  std::vector<Found> found;
  Collect(Root, found);
  return found;
}

// Writes two upper-case hex digits per byte, 32 bytes per line, each line opened with Eol and
// Indent. For example, 40 bytes give {, a line of 64 digits, a line of 16 digits and }. An empty
// block is written as {} on the property's own line.
std::string FormatBlock(const TRgnDataBlock& Block, const std::string& Indent, const std::string& Eol) {
  if (Block.empty()) return "{}";
  static const char* hex = "0123456789ABCDEF";
  std::string out = "{";
  for (std::size_t i = 0; i < Block.size(); ++i) {
    if (i % 32 == 0) out += Eol + Indent;
    out += hex[Block[i] >> 4];
    out += hex[Block[i] & 0x0F];
  }
  return out + "}";
}

std::string FolderOf(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  // a/b.desc gives a, /b.desc gives /, and b.desc gives a single dot.
  return slash == std::string::npos ? std::string(".") : Path.substr(0, slash == 0 ? 1 : slash);
}

std::string ReadText(const std::string& Path) {
  try {
    return LoadFileBytes(FromSystemPath(Path));
  } catch (const std::exception& e) {
    throw ToolError(Path + ": " + e.what());
  }
}

}  // namespace

std::vector<TShapeEntry> ScanDescription(const std::string& Utf8Text, const std::string& SourceName) {
  const ObjectNode root = ParseForTool(Utf8Text, SourceName);
  std::vector<TShapeEntry> entries;
  for (Found& f : FindShapes(root)) entries.push_back(std::move(f.Entry));
  return entries;
}

TRgnDataBlock ConvertPicture(const std::string& ClassName, const std::string& Folder,
                             const std::string& Picture) {
  // No picture gives an empty block, which FormatBlock writes as {}.
  if (Picture.empty()) return {};
  // A path starting with / is used as it is; any other path is taken relative to Folder.
  const std::string path = Picture[0] == '/' ? Picture : Folder + "/" + Picture;
  try {
    TBitmap picture;
    picture.LoadFromBytes(LoadFileBytes(FromSystemPath(path)));
    // The block is read back from the control after its picture is set: glyph 1 for a TRgnBtn, the
    // region bitmap for anything else.
    if (SameText(ClassName, "TRgnBtn")) {
      TRgnBtn button(nullptr);
      button.SetGlyph(1, &picture);
      return button.RgnData();
    }
    TRgn shape(nullptr);
    shape.SetRgnBitmap(&picture);
    return shape.RgnData();
  } catch (const std::exception& e) {
    throw ToolError(path + ": " + e.what());
  }
}

namespace {
std::string Refresh(const std::string& Utf8Text, const ObjectNode& Root, const std::string& Folder) {
  // A single CRLF anywhere makes every inserted line end in CRLF; otherwise lines end in LF.
  const std::string eol = Utf8Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";

  struct Edit {
    std::size_t At;
    std::size_t Length;
    std::string Text;
  };
  std::vector<Edit> edits;
  for (const Found& f : FindShapes(Root)) {
    TRgnDataBlock block;
    try {
      block = ConvertPicture(f.Entry.ClassName, Folder, f.Entry.Picture);
    } catch (const std::exception& e) {
      throw ToolError(f.Entry.Name + " (line " + std::to_string(f.Entry.Line) + "): " + e.what());
    }
    const ObjectNode& o = *f.Object;
    // The object's indent is the blanks before its start, or none when other text comes first on
    // its line. Properties go two spaces deeper and hex lines four.
    const std::string indent = OnlyBlanksBefore(Utf8Text, o.Start)
                                   ? Utf8Text.substr(LineStart(Utf8Text, o.Start), o.Start - LineStart(Utf8Text, o.Start))
                                   : std::string();
    const std::string propIndent = indent + "  ";
    const std::string value = FormatBlock(block, propIndent + "  ", eol);
    bool replaced = false;
    // Every RgnData property of the object has its value span replaced, not only the first.
    for (std::size_t i = 0; i < o.Props.size(); ++i)
      if (SameText(o.Props[i].Name, "RgnData")) {
        const auto [begin, end] = o.ValueSpans[i];
        edits.push_back({begin, end - begin, value});
        replaced = true;
      }
    if (!replaced) {
      std::string line = propIndent + "RgnData = " + value + eol;
      // When only blanks precede PropsEnd, the line goes in at the start of that line, ahead of
      // whatever begins there; otherwise a line break is put in front of it.
      const bool atLineStart = OnlyBlanksBefore(Utf8Text, o.PropsEnd);
      if (!atLineStart) line = eol + line;
      edits.push_back({atLineStart ? LineStart(Utf8Text, o.PropsEnd) : o.PropsEnd, 0, line});
    }
  }
  std::string out = Utf8Text;
  // The edits were found front to back (pre-order walk, properties before children), so applying
  // them from the last keeps every earlier offset valid.
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) out.replace(it->At, it->Length, it->Text);
  return out;
}
}  // namespace

std::string RefreshDescription(const std::string& Utf8Text, const std::string& Folder, const std::string& SourceName) {
  return Refresh(Utf8Text, ParseForTool(Utf8Text, SourceName), Folder);
}

bool RefreshDescriptionFile(const std::string& Path) {
  const std::string text = ReadText(Path);
  const ObjectNode root = ParseForTool(text, Path);
  std::string updated;
  try {
    updated = Refresh(text, root, FolderOf(Path));
  } catch (const std::exception& e) {
    throw ToolError(Path + ": " + e.what());
  }
  // An unchanged text is not written back, and false tells the caller so.
  if (updated == text) return false;
  try {
    SaveFileBytes(FromSystemPath(Path), updated);
  } catch (const std::exception& e) {
    throw ToolError(Path + ": " + e.what());
  }
  return true;
}

std::string CheckDescriptionFile(const std::string& Path) {
  std::string text;
  std::vector<TShapeEntry> entries;
  try {
    text = ReadText(Path);
    entries = ScanDescription(text, Path);
  } catch (const std::exception& e) {
    // A read or parse error becomes the whole report, as one line.
    return std::string(e.what()) + "\n";
  }
  std::string report;
  for (const TShapeEntry& e : entries) {
    const std::string who = Path + ": " + e.Name + " (line " + std::to_string(e.Line) + ")";
    // A failing picture is reported and the loop goes on with the next object; an empty report
    // means every stored block matches its picture.
    try {
      const TRgnDataBlock computed = ConvertPicture(e.ClassName, FolderOf(Path), e.Picture);
      if (!e.HasStored)
        report += who + ": no RgnData stored\n";
      else if (e.Stored != computed)
        report += who + ": RgnData is not what " + (e.Picture.empty() ? "an empty picture" : e.Picture) +
                  " gives\n";
    } catch (const std::exception& x) {
      report += who + ": " + x.what() + "\n";
    }
  }
  return report;
}

}  // namespace rgndata
