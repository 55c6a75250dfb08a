/*
 * Runs the colour dialog and the folder picker either through a process-wide hook or through Qt's
 * static dialogs. Each hook lives in a function-local static, and the Set functions swap in a new
 * one and hand back the old so it can be put back. TSelectDirDlg::Execute gets a folder from
 * either source, then, with sdPerformCreate, creates a missing one (asking first with sdPrompt).
 * SelectDirectory wraps it for callers holding a string to update.
 */
#include "platform/controls/CommonDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QWidget>

#include <utility>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Function-local statics are built on first use, so the hooks can be set from any point of
// start-up.
TColorDialogHook& ColorHook() {
  static TColorDialogHook hook;
  return hook;
}
TSelectDirectoryHook& DirHook() {
  static TSelectDirectoryHook hook;
  return hook;
}
}  // namespace

// An empty hook means the Qt dialog is shown.
TColorDialogHook SetColorDialogHook(TColorDialogHook Hook) { return std::exchange(ColorHook(), std::move(Hook)); }

TSelectDirectoryHook SetSelectDirectoryHook(TSelectDirectoryHook Hook) {
  return std::exchange(DirHook(), std::move(Hook));
}

bool TColorDialog::Execute() {
  forms_detail::DispatchScope scope;
  TColor c = FColor;
  if (ColorHook()) {
    if (!ColorHook()(c)) return false;
    // The hook's colour is stored as RGB, as the Qt path's QColorToColor result is.
    FColor = ColorToRGB(c);
    return true;
  }
  QColor chosen = QColorDialog::getColor(ColorToQColor(FColor), forms_detail::ActiveFormWindow());
  // An invalid colour means the dialog was cancelled; FColor stays.
  if (!chosen.isValid()) return false;
  FColor = QColorToColor(chosen);
  return true;
}

bool TSelectDirDlg::Execute() {
  forms_detail::DispatchScope scope;
  AnsiString dir = Directory;
  bool ok;
  if (DirHook()) {
    ok = DirHook()(dir, Options);
  } else {
    QFileDialog::Options o = QFileDialog::ShowDirsOnly;
    // Without sdAllowCreate the dialog is read-only, so the user cannot make folders in it.
    if (!Options.Contains(sdAllowCreate)) o |= QFileDialog::ReadOnly;
    // An empty Directory starts in the process's current folder.
    QString start = dir.empty() ? QDir::currentPath() : QString::fromStdString(ToSystemPath(dir));
    QString chosen = QFileDialog::getExistingDirectory(forms_detail::ActiveFormWindow(), QString(), start, o);
    // An empty result means cancel.
    ok = !chosen.isEmpty();
    if (ok) dir = FromSystemPath(chosen.toStdString());
  }
  // An empty folder from a hook counts as a cancel too; Directory is left unchanged.
  if (!ok || dir.empty()) return false;
  if (Options.Contains(sdPerformCreate) && !DirectoryExists(dir)) {
    if (Options.Contains(sdPrompt) &&
        MessageDlg(Format("%s フォルダは存在しません。作成しますか？"_sj, dir), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
      return false;
    // mkpath also makes missing parent folders; failing to create throws rather than returning
    // false.
    if (!QDir().mkpath(QString::fromStdString(ToSystemPath(dir))))
      throw EInOutError(0, Format("%s フォルダを作成できません"_sj, dir));
  }
  Directory = dir;
  return true;
}

bool SelectDirectory(AnsiString& Directory, TSelectDirOpts Options, int HelpCtx) {
  TSelectDirDlg dlg;
  dlg.Directory = Directory;
  dlg.Options = Options;
  dlg.HelpCtx = HelpCtx;
  // The caller's Directory changes only on success.
  if (!dlg.Execute()) return false;
  Directory = dlg.Directory;
  return true;
}
