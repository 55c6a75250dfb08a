/*
 * Shows the about box and opens documents through Qt, unless a TShellSeam is in place; then both
 * calls only record their arguments and return. The about box is a modal dialog on the stack with
 * the icon, the application text and the other text, and one OK button. Opening needs the open
 * verb and an existing file, and hands its absolute path to the desktop as a file URL.
 */
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/forms/Icons.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellApi.h"
#include "platform/shell/ShellSeam.h"

namespace {

// SjisToQString decodes the text, and CRLF becomes LF so that each line break shows as one new
// line in a label.
QString LinesOf(const AnsiString& Text) {
  QString s = SjisToQString(Text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

QLabel* PlainLabel(const QString& Text, QWidget* Parent) {
  auto* l = new QLabel(Text, Parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

void ShellAbout(HWND Owner, const AnsiString& App, const AnsiString& OtherStuff, HICON Icon) {
  if (TShellSeam* seam = shell_detail::Seam()) {
    seam->AboutBoxes.push_back({Owner, App, OtherStuff, Icon && !Icon->Empty()});
    return;
  }
  // The dialog is parented to the owner's top-level window. Widgets created with &box as parent
  // are freed when box leaves scope.
  QDialog box(Owner ? Owner->window() : nullptr);
  box.setWindowTitle(LinesOf(App));
  auto* row = new QHBoxLayout();
  if (Icon && !Icon->Empty()) {
    auto* picture = new QLabel(&box);
    picture->setPixmap(QPixmap::fromImage(Icon->ToImage()));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
  }
  auto* texts = new QVBoxLayout();
  texts->addWidget(PlainLabel(LinesOf(App), &box));
  if (!OtherStuff.empty()) texts->addWidget(PlainLabel(LinesOf(OtherStuff), &box));
  row->addLayout(texts);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  auto* all = new QVBoxLayout(&box);
  all->addLayout(row);
  all->addWidget(buttons);
  box.exec();
}

int ShellExecute(HWND Owner, const AnsiString& Operation, const AnsiString& File, const AnsiString& Parameters,
                 const AnsiString& Directory, int ShowCmd) {
  constexpr int kFileNotFound = 2;
  constexpr int kNoAssociation = 31;
  constexpr int kDone = 42;
  if (!AnsiSameText(Operation, "open") || File.empty()) return kNoAssociation;
  AnsiString path = File;
  // A relative File is joined to Directory, with a slash added only when missing: "/docs" or
  // "/docs/" with "a.txt" both give "/docs/a.txt".
  if (path[0] != '/' && !Directory.empty()) path = (Directory.back() == '/' ? Directory : Directory + "/") + File;
  QString absolute = QFileInfo(QString::fromStdString(ToSystemPath(path))).absoluteFilePath();
  if (TShellSeam* seam = shell_detail::Seam()) {
    // The absolute path is recorded even when the file is missing; the answer still depends on
    // FileExists.
    seam->OpenedDocuments.push_back(FromSystemPath(absolute.toStdString()));
    return FileExists(path) ? kDone : kFileNotFound;
  }
  if (!FileExists(path)) return kFileNotFound;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute)) ? kDone : kNoAssociation;
}
