#pragma once
// Icons: a window's or the notification area's picture, read from an icon (.ico), PNG or
// bitmap file.
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Classes.h"

class QIcon;
class QImage;

class TIcon : public TPersistent {
 public:
  TIcon();
  ~TIcon() override;

  bool Empty() const;
  int Width() const;
  int Height() const;
  // A file that cannot be opened raises EFOpenError; one that holds no picture raises
  // EInvalidGraphic. On error the icon keeps its picture.
  void LoadFromFile(const AnsiString& FileName);
  void LoadFromBytes(const AnsiString& Bytes);
  void Assign(TPersistent* Source) override;
  void Assign(const TIcon& Source);
  void Clear();

  QIcon ToQIcon() const;
  // The largest picture of the icon (a null image when empty).
  QImage ToImage() const;

  TNotifyEvent OnChange;

 private:
  struct Data;
  std::unique_ptr<Data> FData;
};
