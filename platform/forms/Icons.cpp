/*
 * Holds an icon as a list of ARGB32 images decoded from bytes or a file, and hands them to Qt
 * either as one QIcon carrying every image or as the single largest image. Each change that
 * succeeds (load, assign, clear) ends by firing OnChange. A load replaces the list only after
 * decoding has produced at least one image.
 */
#include "platform/forms/Icons.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"

struct TIcon::Data {
  std::vector<QImage> images;
};

TIcon::TIcon() : FData(std::make_unique<Data>()) {}
TIcon::~TIcon() = default;

bool TIcon::Empty() const { return FData->images.empty(); }

int TIcon::Width() const { return Empty() ? 0 : ToImage().width(); }
int TIcon::Height() const { return Empty() ? 0 : ToImage().height(); }

void TIcon::LoadFromFile(const AnsiString& FileName) { LoadFromBytes(LoadFileBytes(FileName)); }

void TIcon::LoadFromBytes(const AnsiString& Bytes) {
  QByteArray data(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  std::vector<QImage> images;
  // Reads every frame the reader offers, so a multi-image .ico yields one image per stored size;
  // the loop stops at the first frame that fails to decode or when there is no next frame.
  for (;;) {
    QImage img = reader.read();
    if (img.isNull()) break;
    images.push_back(img.convertToFormat(QImage::Format_ARGB32));
    if (!reader.jumpToNextImage()) break;
  }
  // Throwing before the assignment leaves the previous images and size untouched.
  if (images.empty()) throw EInvalidGraphic("アイコンを読み込めません"_sj);
  FData->images = std::move(images);
  if (OnChange) OnChange(this);
}

void TIcon::Assign(TPersistent* Source) {
  if (auto* icon = dynamic_cast<TIcon*>(Source)) {
    Assign(*icon);
    return;
  }
  TPersistent::Assign(Source);
}

void TIcon::Assign(const TIcon& Source) {
  // Self-assignment returns without copying and without firing OnChange.
  if (&Source == this) return;
  FData->images = Source.FData->images;
  if (OnChange) OnChange(this);
}

void TIcon::Clear() {
  FData->images.clear();
  if (OnChange) OnChange(this);
}

QIcon TIcon::ToQIcon() const {
  QIcon icon;
  for (const QImage& img : FData->images) icon.addPixmap(QPixmap::fromImage(img));
  return icon;
}

QImage TIcon::ToImage() const {
  const QImage* best = nullptr;
  for (const QImage& img : FData->images)
    if (!best || img.width() * img.height() > best->width() * best->height()) best = &img;
  return best ? *best : QImage();
}
