#pragma once
// The colour dialog and the folder picker. Both are modal; tests answer them through hooks
// instead of opening them.
#include <functional>

#include "platform/forms/Components.h"
#include "platform/forms/Sets.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // Opens the dialog on Color; true when the user confirmed, and Color is then the chosen one
  // (as RGB). On cancel Color stays.
  bool Execute();

 private:
  TColor FColor = clBlack;
};

// Receives the colour the dialog opens with and sets the chosen one; returns whether the
// user confirmed. Returns the previous hook.
using TColorDialogHook = std::function<bool(TColor& Color)>;
TColorDialogHook SetColorDialogHook(TColorDialogHook Hook);

enum TSelectDirOpt { sdAllowCreate, sdPerformCreate, sdPrompt };
using TSelectDirOpts = TSet<TSelectDirOpt>;

// The folder picker: Directory is where it starts (empty: the current folder) and, on OK, the
// chosen folder. sdAllowCreate lets the user make folders in it; with sdPerformCreate a
// chosen folder that does not exist is made (after asking, with sdPrompt).
class TSelectDirDlg {
 public:
  AnsiString Directory;
  TSelectDirOpts Options;
  int HelpCtx = 0;
  bool Execute();
};

bool SelectDirectory(AnsiString& Directory, TSelectDirOpts Options, int HelpCtx);

using TSelectDirectoryHook = std::function<bool(AnsiString& Directory, TSelectDirOpts Options)>;
TSelectDirectoryHook SetSelectDirectoryHook(TSelectDirectoryHook Hook);
