/*
 * TPicture holds one TBitmap that it owns and passes that bitmap's change events on as its own
 * OnChange. It loads only files whose extension is .bmp, and it saves, copies and clears by
 * working on that bitmap.
 */
#include "platform/graphics/Graphics.h"

TPicture::TPicture() : FBitmap(new TBitmap) {
  // Set once, here: every change the bitmap reports is raised again with the picture as the
  // sender, and only when a handler is set.
  FBitmap->OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
}

TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const AnsiString& FileName) {
  const AnsiString name = ExtractFileName(FileName);
  const auto dot = name.rfind('.');
  // The extension is taken from the bare file name, so a dot in a directory name is never read as
  // one; a name without a dot gives an empty extension, which the check below rejects.
  AnsiString ext = dot == AnsiString::npos ? AnsiString() : name.substr(dot);
  // Only ASCII capitals are lowered, so ".BMP" passes the check while non-ASCII bytes are left as
  // they are.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext != ".bmp")
    throw EInvalidGraphic(Format("未知の画像ﾌｧｲﾙ拡張子です (%s)"_sj, ext));
  FBitmap->LoadFromFile(FileName);
}

void TPicture::SaveToFile(const AnsiString& FileName) const { FBitmap->SaveToFile(FileName); }

void TPicture::Assign(TPersistent* Source) {
  // A null source empties the bitmap instead of failing.
  if (!Source) {
    FBitmap->Clear();
    return;
  }
  if (auto* picture = dynamic_cast<TPicture*>(Source)) {
    FBitmap->Assign(*picture->FBitmap);
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    FBitmap->Assign(*bitmap);
    return;
  }
  // Any source that is neither a picture nor a bitmap goes to the base class.
  TPersistent::Assign(Source);
}
