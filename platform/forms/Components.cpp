/*
 * Keeps the ownership tree of components and the removal notices between them. Each constructed
 * component joins a process-wide live set that Exists consults, and leaves it in the destructor.
 * An owner keeps its components in creation order and binds each named one into its published
 * table. Freeing first marks the whole owned subtree as destroying. It then frees owned
 * components, last first, and tells the FreeNotification partners and the owner. FRemovalNotified
 * and csDestroying keep the destructor from repeating what Free already did.
 */
#include "platform/forms/Components.h"

#include <algorithm>
#include <unordered_set>

#include "platform/forms/Streaming.h"

namespace {
std::unordered_set<const TComponent*>& LiveComponents() {
  static std::unordered_set<const TComponent*> live;
  return live;
}

// First an ASCII letter or underscore, then letters, digits or underscores: "_a1" passes, "1a" and
// "" fail.
bool IsIdent(const AnsiString& s) {
  if (s.empty()) return false;
  auto alpha = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(s[0])) return false;
  for (unsigned char c : s)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}
}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  LiveComponents().insert(this);
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // After a plain delete, the notices go out here before the owned components are freed; Free does
  // it the other way round.
  if (!FComponentState.Contains(csDestroying)) Destroying();
  if (!FRemovalNotified) NotifyRemoval();
  DestroyComponents();
  if (FOwner) FOwner->Remove(this);
  LiveComponents().erase(this);
}

bool TComponent::Exists(const TComponent* Component) {
  return Component && LiveComponents().count(Component) != 0;
}

void TComponent::Free() {
  BeforeDestruction();
  delete this;
}

void TComponent::BeforeDestruction() {
  if (!FComponentState.Contains(csDestroying)) Destroying();
  DestroyComponents();
  if (!FRemovalNotified) NotifyRemoval();
}

void TComponent::NotifyRemoval() {
  FRemovalNotified = true;
  // Those that asked hear of the removal; then the owner and, through it, the siblings.
  while (!FFreeNotifies.empty()) {
    // Each partner also drops this component from its own list, so the link goes both ways. An
    // owner that is itself being destroyed is not told.
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& theirs = c->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    if (c != FOwner || !FOwner->FComponentState.Contains(csDestroying)) c->Notification(this, opRemove);
  }
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
  FComponentState << csDestroying;
  for (TComponent* c : FComponents)
    if (!c->FComponentState.Contains(csDestroying)) c->Destroying();
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) ListIndexError(Index);
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

// Insert and Remove change only the list and FOwner, with no notices and no field binding.
void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  AComponent->FOwner = nullptr;
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Joining the same owner again does nothing. A name clash raises before anything changes. The
  // old owner is left through RemoveComponent, so it hears opRemove and unbinds its field.
  if (!AComponent || AComponent->FOwner == this) return;
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
    throw EComponentError(Format("%s という名前のコンポーネントは既に存在します"_sj, AComponent->FName));
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FPublished && !AComponent->FName.empty()) FPublished->BindField(AComponent->FName, AComponent);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // While the owner is being destroyed, it neither clears its fields nor sends notices.
  if (!FComponentState.Contains(csDestroying)) {
    if (FPublished) FPublished->ClearReferences(AComponent);
    Notification(AComponent, opRemove);
  }
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  // Taking from the back frees the last created first; Remove runs before Free, so the child's
  // destructor finds no owner to detach from.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    Remove(c);
    c->Free();
  }
}

void TComponent::SetName(const AnsiString& NewName) {
  // All checks run before any change, so a refused name keeps the old name and its binding.
  if (NewName == FName) return;
  if (!NewName.empty() && !IsIdent(NewName))
    throw EComponentError(Format("\"%s\" はコンポーネント名として正しくありません"_sj, NewName));
  if (FOwner && !NewName.empty()) {
    TComponent* other = FOwner->FindComponent(NewName);
    if (other && other != this)
      throw EComponentError(Format("%s という名前のコンポーネントは既に存在します"_sj, NewName));
  }
  // Renaming Edit1 to Edit2 sets the owner's field Edit1 to null and its field Edit2 to this
  // component.
  if (FOwner && FOwner->FPublished && !FName.empty()) FOwner->FPublished->BindField(FName, nullptr);
  FName = NewName;
  if (FOwner && FOwner->FPublished && !FName.empty()) FOwner->FPublished->BindField(FName, this);
}

TComponent* TComponent::FindComponent(const AnsiString& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::SetComponentStateItem(TComponentStateItem Item, bool On) {
  if (On)
    FComponentState << Item;
  else
    FComponentState >> Item;
}

void TComponent::SetDesigning(bool Value, bool IncludeOwned) {
  SetComponentStateItem(csDesigning, Value);
  if (IncludeOwned)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // The link is stored on both sides, with no duplicates, so either side's removal tells the
  // other.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& theirs = AComponent->FFreeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
  auto& theirs = AComponent->FFreeNotifies;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Copy: a component may go away while it hears of another's removal.
  std::vector<TComponent*> owned = FComponents;
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    if (*it != AComponent && Exists(*it) && (*it)->FOwner == this) (*it)->Notification(AComponent, Operation);
}

void TComponent::Loaded() { FComponentState >> csLoading; }

TPublishedTable& TComponent::PublishedTable() {
  // DeclarePublished fills the table on first use; components owned before then are bound by name
  // here, and later ones as they are inserted or renamed.
  if (!FPublished) {
    FPublished = std::make_unique<TPublishedTable>(this);
    DeclarePublished(*FPublished);
    for (TComponent* c : FComponents)
      if (!c->FName.empty()) FPublished->BindField(c->FName, c);
  }
  return *FPublished;
}
