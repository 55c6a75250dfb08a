/*
 * Times TStringList on 100,000 identical Shift-JIS schedule lines: splitting each line with
 * SetCommaText, saving the list to a temporary file, and loading it back. Each benchmark builds
 * its own list with ScheduleLines, and the file benchmarks remove their file after the loop.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int kLines = 100000;

TStringList ScheduleLines() {
  TStringList lines;
  const AnsiString entry = Utf8ToSjis("2001,2001,04,11,,,[山田年休]");
  // The 100,000 Adds are wrapped in one update bracket.
  lines.BeginUpdate();
  for (int i = 0; i < kLines; ++i) lines.Add(entry);
  lines.EndUpdate();
  return lines;
}

void BM_CommaTextSplit(benchmark::State& state) {
  TStringList lines = ScheduleLines();
  TStringList fields;
  for (auto _ : state) {
    // The same fields list is reused, so each SetCommaText replaces the fields of the line before.
    for (const AnsiString& line : lines.Lines()) {
      fields.SetCommaText(line);
      benchmark::DoNotOptimize(fields.Count());
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetLabel("items = schedule lines split");
}
BENCHMARK(BM_CommaTextSplit)->Unit(benchmark::kMillisecond);

std::string TempFile() {
  // mkstemp creates a file with a unique name; only the name is kept, and SaveToFile overwrites
  // the file.
  char tmpl[] = "/tmp/korinta-bench-XXXXXX";
  int fd = ::mkstemp(tmpl);
  ::close(fd);
  return tmpl;
}

void BM_SaveToFile(benchmark::State& state) {
  TStringList lines = ScheduleLines();
  std::string path = TempFile();
  for (auto _ : state) lines.SaveToFile(path);
  state.SetItemsProcessed(state.iterations() * kLines);
  std::remove(path.c_str());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
  std::string path = TempFile();
  // The file is written once before the loop, so each load reads the same 100,000 lines into the
  // reused list.
  ScheduleLines().SaveToFile(path);
  TStringList lines;
  for (auto _ : state) {
    lines.LoadFromFile(path);
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
