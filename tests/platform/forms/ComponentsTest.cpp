/*
 * Tests the TComponent rules for ownership, removal notices and names, and checks that a form
 * frees its controls however it goes. Logged writes "free <Name>" from its destructor and "<Name>
 * hears <other>" for each removal notice about another component. It writes into the vector that a
 * LogScope installs as g_log, so a test can check both the order of frees and who was told.
 * Outside a LogScope, g_log is null and Logged writes nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/Components.h"

namespace {
// Log that Logged writes to. While it is null, Logged records nothing.
std::vector<std::string>* g_log = nullptr;

class Logged : public TComponent {
 public:
  using TComponent::TComponent;
  ~Logged() override {
    if (g_log) g_log->push_back("free " + Name());
  }
  // The base handler runs first so its own bookkeeping is kept. Only opRemove notices about some
  // other component are logged.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (g_log && Operation == opRemove && AComponent != this)
      g_log->push_back(Name() + " hears " + AComponent->Name());
  }
};

// Points g_log at its own vector for as long as it lives. Two LogScopes must not overlap, because
// the inner one's destructor would null g_log for the outer one.
struct LogScope {
  std::vector<std::string> log;
  LogScope() { g_log = &log; }
  ~LogScope() { g_log = nullptr; }
};
}  // namespace

TEST(FormsComponents, OwnerFreesOwnedInReverseOrderOfCreation) {
  LogScope s;
  auto* owner = new Logged(nullptr);
  owner->SetName("Owner");
  // The components are created in the order A, B, C. The expected frees are C, B, A, with the
  // owner's own entry last.
  for (const char* n : {"A", "B", "C"}) (new Logged(owner))->SetName(n);
  ASSERT_EQ(owner->ComponentCount(), 3);
  owner->Free();
  std::vector<std::string> frees;
  for (auto& e : s.log)
    if (e.rfind("free ", 0) == 0) frees.push_back(e);
  EXPECT_EQ(frees, (std::vector<std::string>{"free C", "free B", "free A", "free Owner"}));
}

TEST(FormsComponents, RemovalIsHeardByOwnerSiblingsAndThoseWhoAsked) {
  LogScope s;
  auto* owner = new Logged(nullptr);
  owner->SetName("Owner");
  auto* a = new Logged(owner);
  a->SetName("A");
  auto* b = new Logged(owner);
  b->SetName("B");
  auto* outsider = new Logged(nullptr);
  outsider->SetName("X");
  // Asks for the outsider X to hear of A's removal even though X does not own A.
  a->FreeNotification(outsider);
  // Drops the setup entries, so only the notices caused by freeing A are checked.
  s.log.clear();
  a->Free();
  EXPECT_NE(std::find(s.log.begin(), s.log.end(), "X hears A"), s.log.end());
  EXPECT_NE(std::find(s.log.begin(), s.log.end(), "Owner hears A"), s.log.end());
  EXPECT_NE(std::find(s.log.begin(), s.log.end(), "B hears A"), s.log.end());
  // A has left the owner's list, so only B remains.
  EXPECT_EQ(owner->ComponentCount(), 1);
  // The link goes both ways: freeing the outsider later does not touch the freed A.
  outsider->Free();
  owner->Free();
}

TEST(FormsComponents, NamesAreIdentifiersUniqueInTheOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Button1");
  EXPECT_EQ(owner.FindComponent("button1"), a);
  auto* b = new TComponent(&owner);
  // The clash is found without regard to case, since "button1" already finds "Button1". A name
  // with a leading digit or a space is also refused.
  EXPECT_THROW(b->SetName("BUTTON1"), EComponentError);
  EXPECT_THROW(b->SetName("1abc"), EComponentError);
  EXPECT_THROW(b->SetName("a b"), EComponentError);
  b->SetName("Button2");
  EXPECT_EQ(owner.FindComponent("Button2"), b);
  EXPECT_EQ(owner.FindComponent("Button3"), nullptr);
}

TEST(FormsComponents, DeleteWithoutFreeStillFreesOwnedAndLeavesOwner) {
  // s is declared before owner, so it is destroyed after owner and g_log still works while owner's
  // destructor logs.
  LogScope s;
  Logged owner(nullptr);
  owner.SetName("Owner");
  auto* a = new Logged(&owner);
  a->SetName("A");
  (new Logged(a))->SetName("A1");
  // A plain delete skips Free, yet A1 must still be freed and A must still leave its owner.
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_NE(std::find(s.log.begin(), s.log.end(), "free A1"), s.log.end());
  EXPECT_FALSE(TComponent::Exists(a));
}

#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"

namespace {
class FieldForm : public TForm {
 public:
  using TForm::TForm;
  TCustomControl* Panel1 = nullptr;

 protected:
  void DeclarePublished(TPublishedTable& P) override { P.Field("Panel1", Panel1); }
};
}  // namespace

TEST(FormsComponents, FormsFreeTheirControlsWhicheverWayTheyGo) {
  // Runs once ending the form with Free and once with plain delete.
  for (bool viaFree : {true, false}) {
    auto* form = new FieldForm(nullptr);
    form->PublishedTable();
    int destroys = 0;
    form->OnDestroy = [&](TObject*) { ++destroys; };
    auto* panel = new TCustomControl(form);
    panel->SetParent(form);
    panel->SetName("Panel1");
    EXPECT_EQ(form->Panel1, panel);
    // The orphan has no owner, so only its parent chain (panel, then form) can reach it.
    auto* orphan = new TCustomControl(nullptr);  // owned by nobody, parented to the panel
    orphan->SetParent(panel);
    form->Show();
    // Requires a real window handle, so that freeing has to cover allocated windows too.
    ASSERT_TRUE(orphan->HandleAllocated());
    if (viaFree)
      form->Free();
    else
      delete form;
    EXPECT_FALSE(TComponent::Exists(orphan));
    EXPECT_FALSE(TComponent::Exists(panel));
    // The expected count says OnDestroy runs only through Free; a plain delete leaves it at zero.
    EXPECT_EQ(destroys, viaFree ? 1 : 0);  // OnDestroy runs when the form is freed whole
  }
}
