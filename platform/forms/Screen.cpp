/*
 * Tracks the program's forms and which one is active, and reports the primary screen's size and
 * the monitors' work areas through the backend. Forms join and leave with AddForm and RemoveForm.
 * SetActiveForm and ActiveFormGone move the active form and window focus, and ActiveControl reads
 * through the active form. SetCursor pairs each override cursor it sets with a restore.
 */
#include <algorithm>

#include "platform/forms/Backend.h"
#include "platform/forms/Forms.h"

using namespace forms_detail;

TScreen* Screen = new TScreen(nullptr);

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

TCustomForm* TScreen::Forms(int Index) const {
  if (Index < 0 || Index >= FormCount()) ListIndexError(Index);
  return FForms[static_cast<size_t>(Index)];
}

int TScreen::Width() const { return PrimaryScreenSize().cx; }

int TScreen::Height() const { return PrimaryScreenSize().cy; }

int TScreen::MonitorCount() const { return static_cast<int>(ScreenWorkAreas().size()); }

TRect TScreen::MonitorWorkareaRect(int Index) const {
  // The work areas are fetched fresh on each call, so the index is checked against the current
  // monitor list.
  const std::vector<TRect> areas = ScreenWorkAreas();
  if (Index < 0 || Index >= static_cast<int>(areas.size())) ListIndexError(Index);
  return areas[static_cast<size_t>(Index)];
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  // Restoring the previous override before setting the next keeps one restore per set, so once the
  // value goes back to crDefault no override set here remains.
  if (FCursor != crDefault) RestoreOverrideCursor();
  FCursor = Value;
  if (Value != crDefault) SetOverrideCursor(Value, false);
}

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  // Removing the active form also clears the active form, so ActiveControl returns nullptr until
  // another form is activated.
  if (FActiveForm == Form) FActiveForm = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* Form, bool FirstShow) {
  TCustomForm* previous = FActiveForm;
  if (previous == Form) return;
  FActiveForm = Form;
  Form->SetWindowFocus();
  // Form must not be null. DoActivate is skipped if focusing changed FActiveForm, and also for the
  // first activation unless FirstShow is given.
  if (FActiveForm == Form && (previous || FirstShow)) Form->DoActivate();
}

void TScreen::ActiveFormGone(TCustomForm* Form, TCustomForm* Next) {
  if (FActiveForm != Form) return;
  FActiveForm = Next;
  if (Next) {
    RaiseWindow(Next->FHandle);
    Next->SetWindowFocus();
  }
}
