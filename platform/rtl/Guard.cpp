/*
 * Keeps one process-wide handler in a function-local static. RunGuarded catches any std::exception
 * and passes it on. HandleException calls the handler and writes the message to stderr when none
 * is set or the handler itself throws.
 */
#include "platform/rtl/Guard.h"

#include <cstdio>

namespace {
TExceptionHandler& Handler() {
  static TExceptionHandler handler;
  return handler;
}
}  // namespace

void SetExceptionHandler(TExceptionHandler Handler_) { Handler() = std::move(Handler_); }

void HandleException(const std::exception& E) {
  if (Handler()) {
    try {
      Handler()(E);
      return;
    } catch (...) {
    }
  }
  std::fprintf(stderr, "%s\n", E.what());
}

void RunGuarded(const std::function<void()>& Work) {
  try {
    Work();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}
