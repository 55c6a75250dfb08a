#pragma once
// Components: ownership, names, component state and removal notices.
//
// An owner frees the components it owns, in reverse order of creation. Free a component with
// Free() (or let its owner do it): Free runs BeforeDestruction while the object is still whole
// (a form's OnDestroy, the freeing of owned components, the removal notices), then deletes it.
// A plain delete does the same work from the destructors, later in the object's teardown.
#include <memory>
#include <vector>

#include "platform/forms/Sets.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

KORINTA_EXCEPTION(EComponentError, Exception);
KORINTA_EXCEPTION(EInvalidOperation, Exception);

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
  csLoading,      // being read from a stored description
  csReading,
  csWriting,
  csDestroying,   // being freed
  csDesigning,    // inside a form designer (the programs never run so)
  csAncestor,
  csUpdating,
  csFixups,
};
using TComponentState = TSet<TComponentStateItem>;

class TComponent;
class TFiler;
class TPublishedTable;

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // BeforeDestruction, then delete. Safe on a null pointer through the free function below.
  void Free();
  // Runs first when the component is freed: marks it destroying, frees what it owns and sends
  // its removal notices. Overrides call the base last.
  virtual void BeforeDestruction();
  // Runs after the constructor by whoever creates the component (a form's creation step).
  virtual void AfterConstruction() {}

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  // Position in the owner's list, or -1.
  int ComponentIndex() const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, the last created first.
  void DestroyComponents();
  // Marks this component and the ones it owns as being destroyed.
  void Destroying();

  const AnsiString& Name() const { return FName; }
  // A name must be an identifier and unique among the owner's components (letter case
  // ignored); an empty name is allowed. Breaking either rule raises EComponentError.
  virtual void SetName(const AnsiString& NewName);
  // The owned component of that name (letter case ignored), or nullptr.
  TComponent* FindComponent(const AnsiString& AName) const;

  TComponentState ComponentState() const { return FComponentState; }
  // Puts a component into the form designer's state or out of it (for tests of design-time
  // behaviour; the programs never design).
  void SetDesigning(bool Value, bool IncludeOwned = true);

  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  // AComponent will hear of this component's removal through Notification, and this one of
  // AComponent's.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // Hears of components inserted into or removed from the owner, and of the removal of
  // components that asked for notification. The base passes it on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

  // After a stored description was read: every component of it gets Loaded once, after all
  // properties were set. The base clears csLoading.
  virtual void Loaded();
  // Stored properties that are not in the class's published table (binary data and the like).
  virtual void DefineProperties(TFiler* Filer) {}
  // The component that holds this one in a stored description (a control's parent, a menu
  // item's menu); the reader calls it before the properties are read.
  virtual void SetParentComponent(TComponent* Value) {}
  virtual TComponent* GetParentComponent() const { return nullptr; }

  // The published fields and methods of a root component (a form): the fields that the reader
  // binds by component name and the handlers it binds by name. See Streaming.h.
  virtual void DeclarePublished(TPublishedTable& Table) {}
  // The table, built on first use.
  TPublishedTable& PublishedTable();

  // True while Component is alive (not yet deleted).
  static bool Exists(const TComponent* Component);

 protected:
  void SetComponentStateItem(TComponentStateItem Item, bool On);
  friend class TReader;

 private:
  void NotifyRemoval();
  void Remove(TComponent* AComponent);
  void Insert(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  AnsiString FName;
  TComponentState FComponentState;
  int FTag = 0;
  bool FRemovalNotified = false;
  std::unique_ptr<TPublishedTable> FPublished;
};

// Frees a component that may be null and clears the pointer first.
template <class C>
void FreeAndNil(C*& Component) {
  C* c = Component;
  Component = nullptr;
  if (c) c->Free();
}
