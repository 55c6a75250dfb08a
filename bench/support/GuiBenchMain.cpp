/*
 * Builds the Qt and form applications on the main thread before any benchmark runs, and installs
 * the message box hook whose count GuiBenchBoxesShown reads.
 */
#include "bench/support/GuiBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Sjis.h"

namespace {
int g_boxes = 0;
}  // namespace

int GuiBenchBoxesShown() { return g_boxes; }

int main(int argc, char** argv) {
  // A platform that is already set is kept; otherwise windows draw offscreen, so no display is
  // needed.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TApplication application;
  // No box may wait for an answer: each is noted and taken with its first button.
  SetMessageBoxHook([](const TMessageBoxRequest& Box) {
    ++g_boxes;
    std::fprintf(stderr, "[message box] %s\n", SjisToUtf8(Box.Text).c_str());
    // Only a first button of mbOK, or no buttons at all, answers mrOk; any other first button
    // gives mrCancel.
    return Box.Buttons.empty() || Box.Buttons[0] == mbOK ? mrOk : mrCancel;
  });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
