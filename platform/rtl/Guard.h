#pragma once
// The application's error guard: work that the event loop dispatches runs inside it, so that an
// exception is shown to the user and ends only that piece of work.
#include <exception>
#include <functional>

using TExceptionHandler = std::function<void(const std::exception& E)>;

// The application object installs its default error box here; until then errors go to stderr.
void SetExceptionHandler(TExceptionHandler Handler);
// Runs Work; an exception it raises goes to the handler and does not propagate.
void RunGuarded(const std::function<void()>& Work);
// Hands an exception to the handler (for code that caught it itself).
void HandleException(const std::exception& E);
