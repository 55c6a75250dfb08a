// Framing of the server's stream: relay pairs as the server sends them, cut into receives.
#include <benchmark/benchmark.h>

#include <string>

#include "client/ScheduleProtocol.h"
#include "platform/rtl/Sjis.h"

namespace {

constexpr int kPairs = 10000;

// Relayed adds and deletes, each followed by its sender's address.
AnsiString RelayStream() {
  AnsiString stream;
  for (int i = 0; i < kPairs; ++i) {
    const AnsiString entry = Utf8ToSjis("2001,2001,04,") + (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) +
                             Utf8ToSjis(",,,[山田年休") + std::to_string(i) + "]";
    stream += "1," + (i % 2 ? korinta::DeleteEntryRequest(i, entry) : korinta::AddEntryRequest(entry));
    stream += "2,192.168.0." + std::to_string(i % 250 + 1);
  }
  return stream;
}

// The whole stream in receives of Range(0) bytes, drained after each, flushed at the end.
void BM_FrameRelayPairs(benchmark::State& state) {
  const AnsiString stream = RelayStream();
  const std::size_t receive = static_cast<std::size_t>(state.range(0));
  std::size_t messages = 0;
  for (auto _ : state) {
    korinta::TScheduleFramer framer;
    AnsiString message;
    messages = 0;
    for (std::size_t at = 0; at < stream.size(); at += receive) {
      framer.Feed(std::string_view(stream).substr(at, receive));
      while (framer.Next(message)) ++messages;
    }
    framer.Flush();
    while (framer.Next(message)) ++messages;
  }
  if (messages != 2 * kPairs) state.SkipWithError("messages lost");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * messages));
}
BENCHMARK(BM_FrameRelayPairs)->Arg(1024)->Arg(1)->Unit(benchmark::kMillisecond);

// Garbage with no message start, in 1024-byte receives: cut at the longest message length.
void BM_FrameGarbage(benchmark::State& state) {
  const AnsiString stream(static_cast<std::size_t>(kPairs) * 40, 'z');
  for (auto _ : state) {
    korinta::TScheduleFramer framer;
    AnsiString message;
    for (std::size_t at = 0; at < stream.size(); at += 1024) {
      framer.Feed(std::string_view(stream).substr(at, 1024));
      while (framer.Next(message)) benchmark::DoNotOptimize(message.data());
    }
    framer.Flush();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FrameGarbage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
