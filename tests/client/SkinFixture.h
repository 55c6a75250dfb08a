#pragma once
// Skins in a test's program folder: the installed default skin copied under another name, with
// its "skin.dat" replaced when asked.
#include <QDir>
#include <QFile>

#include <string>

#include "platform/rtl/SysUtils.h"

namespace clienttest {

// Copies the default skin's files into <Folder>skin/<Name>/ (Folder ends in "/"); returns the
// new folder.
inline AnsiString CopyDefaultSkin(const AnsiString& Folder, const std::string& Name, bool WithSkinDat = true) {
  const QString from = QStringLiteral(KORINTA_SOURCE_DIR "/client/skin/Default");
  const AnsiString to = Folder + "skin/" + Name + "/";
  const QString target = QString::fromStdString(ToSystemPath(to));
  QDir().mkpath(target);
  for (const QString& file : QDir(from).entryList(QDir::Files)) {
    if (!WithSkinDat && file == "skin.dat") continue;
    QFile::remove(target + file);
    QFile::copy(from + "/" + file, target + file);
    QFile(target + file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  return to;
}

}  // namespace clienttest
