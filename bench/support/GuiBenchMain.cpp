#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/forms/Forms.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TApplication application;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
