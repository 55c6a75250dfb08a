#include "platform/forms/qt/QtBridge.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPointer>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>

#include "platform/forms/Forms.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {
int g_dispatchDepth = 0;

QHash<const QEvent*, QObject*>& NativeReceivers() {
  static QHash<const QEvent*, QObject*> map;
  return map;
}

// The widget with text being composed, and that text; and the text the last composition was
// committed with, which an input method may commit once more when its context is reset.
struct Composition {
  QPointer<QWidget> Widget;
  QString Text;
  QString Committed;
};
Composition& Composing() {
  static Composition c;
  return c;
}
}  // namespace

namespace forms_detail {
DispatchScope::DispatchScope() { ++g_dispatchDepth; }
DispatchScope::~DispatchScope() { --g_dispatchDepth; }
bool Dispatching() { return g_dispatchDepth > 0; }

void Guarded(const std::function<void()>& Work) {
  DispatchScope scope;
  RunGuarded(Work);
}

void DisposeWidget(QWidget* Widget) {
  if (!Widget) return;
  DropWindowRegion(Widget);
  Widget->hide();
  if (Dispatching())
    Widget->deleteLater();
  else
    delete Widget;
}

AnsiString MessageOf(const std::exception& E) {
  const auto* ex = dynamic_cast<const Exception*>(&E);
  return ex ? ex->Message() : QStringToSjisLossy(QString::fromUtf8(E.what()));
}

AnsiString ProgramTitle() {
  AnsiString name = ExtractFileName(ProgramFileName());
  size_t dot = name.rfind('.');
  return dot == AnsiString::npos || dot == 0 ? name : name.substr(0, dot);
}

QWidget* ActiveFormWindow() {
  TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
  return form && form->Showing() ? form->Handle() : nullptr;
}

void SetBaseColor(QWidget* Widget, TColor Color) {
  if (!Widget) return;
  QPalette pal = Widget->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) pal.setColor(g, QPalette::Base, ColorToQColor(Color));
  Widget->setPalette(pal);
}

QString ToolTipText(const AnsiString& Hint) {
  QString text = SjisToQString(Hint);
  // Qt shows a tip that might be markup as markup: such a text goes as markup that shows it.
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void ReportLater(const std::exception& E) {
  AnsiString message = MessageOf(E);
  QTimer::singleShot(0, QCoreApplication::instance(), [message] { HandleException(Exception(message)); });
}

TShiftState KeyShiftState() { return ShiftStateOf(CurrentModifiers(), Qt::NoButton); }

void SetOverrideCursor(TCursor Cursor, bool Replace) {
  QCursor cursor(CursorShapeOf(Cursor));
  if (Replace)
    QGuiApplication::changeOverrideCursor(cursor);
  else
    QGuiApplication::setOverrideCursor(cursor);
}

void RestoreOverrideCursor() { QGuiApplication::restoreOverrideCursor(); }

TSize PrimaryScreenSize() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? TSize{s->geometry().width(), s->geometry().height()} : TSize{};
}

std::vector<TRect> ScreenWorkAreas() {
  std::vector<TRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect a = s->availableGeometry();
    areas.push_back(Bounds(a.x(), a.y(), a.width(), a.height()));
  }
  return areas;
}

void DetachWindow(HWND Wnd) {
  Wnd->hide();
  Wnd->setParent(nullptr);
}

bool NoteComposition(QObject* Receiver, const QInputMethodEvent* Event) {
  auto* widget = qobject_cast<QWidget*>(Receiver);
  Composition& c = Composing();
  const QString& preedit = Event->preeditString();
  const QString& commit = Event->commitString();
  // Committing a composition resets the context (Qt's input method does so on every commit), and
  // an input method that commits what it was composing on a reset then sends the same text
  // again, to whatever has the focus by then. That repeat comes before anything new is composed.
  if (!c.Committed.isEmpty() && preedit.isEmpty() && commit == c.Committed) {
    c.Committed.clear();
    return true;
  }
  if (!preedit.isEmpty() || !commit.isEmpty()) c.Committed.clear();
  if (!preedit.isEmpty() && widget) {
    c.Widget = widget;
    c.Text = preedit;
  } else if (c.Widget == widget) {
    if (!commit.isEmpty() && commit == c.Text) c.Committed = commit;
    c.Widget = nullptr;
    c.Text.clear();
  }
  return false;
}

void CommitComposition(const QObject* Pressed) {
  Composition& c = Composing();
  QPointer<QWidget> composing = c.Widget;
  if (!composing || c.Text.isEmpty()) return;
  auto* pressed = qobject_cast<const QWidget*>(Pressed);
  if (pressed && (pressed == composing || composing->isAncestorOf(pressed))) return;
  // Once the focus has left the widget, Qt has asked the input method already.
  if (composing->window()->focusWidget() != composing) {
    c.Widget = nullptr;
    c.Text.clear();
    return;
  }
  QGuiApplication::inputMethod()->commit();
  if (!composing || c.Widget != composing || c.Text.isEmpty()) return;
  // No input method committed it: the widget takes the text as it stands.
  QInputMethodEvent commit;
  commit.setCommitString(c.Text);
  QCoreApplication::sendEvent(composing, &commit);
}

bool SendNative(QObject* Receiver, QEvent* Event) {
  NativeReceivers().insert(Event, Receiver);
  bool r = QCoreApplication::sendEvent(Receiver, Event);
  NativeReceivers().remove(Event);
  return r;
}

bool IsNativeDelivery(const QEvent* Event) { return NativeReceivers().contains(Event); }

TControlWidget::TControlWidget(TWinControl* Control, QWidget* Parent) : QWidget(Parent), FControl(Control) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool TControlWidget::event(QEvent* Event) {
  auto it = NativeReceivers().find(Event);
  if (it != NativeReceivers().end() && it.value() != this) {
    Event->accept();
    return true;
  }
  if (FControl && FControl->HandleQtEvent(this, Event)) return true;
  return QWidget::event(Event);
}

bool TEventBridge::eventFilter(QObject* Watched, QEvent* Event) {
  auto it = NativeReceivers().find(Event);
  if (it != NativeReceivers().end()) {
    if (it.value() == Watched) return false;
    // The widget's own handling ignored it: it goes no further up.
    Event->accept();
    return true;
  }
  if (!FControl) return false;
  return FControl->HandleQtEvent(Watched, Event);
}

}  // namespace forms_detail
