// Reading the server's stream: relay pairs cut into receives by the framer, a colleague's burst
// as the relay cuts it, framed and joined, and the memory a flood of cut pieces under made-up
// addresses holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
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

// A colleague's burst of 2,000 adds (dates ending in every digit) as the relay sends it to one
// client: its receives of 1,024 bytes, each followed by the address; read in receives of the
// client's 1,024 bytes, framed and joined. Every request comes out whole.
void BM_ReadBurst(benchmark::State& state) {
  constexpr int kAdds = 2000;
  AnsiString burst;
  for (int i = 0; i < kAdds; ++i) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "%d,%d,%02d,%02d,,,[", 2001 + i % 10, 2001 + i % 10, i % 12 + 1, i % 28 + 1);
    burst += korinta::AddEntryRequest(entry + Utf8ToSjis("一斉") + std::to_string(i) + "]");
  }
  AnsiString stream;
  for (std::size_t at = 0; at < burst.size(); at += korinta::kMaxRequestBytes)
    stream += "1," + burst.substr(at, korinta::kMaxRequestBytes) + "2,192.168.0.12";
  const korinta::TServerStream::TClock::time_point now{};
  std::size_t applied = 0;
  for (auto _ : state) {
    korinta::TServerStream reader;
    korinta::TServerMessage m;
    applied = 0;
    for (std::size_t at = 0; at < stream.size(); at += korinta::kMaxRequestBytes) {
      reader.Feed(std::string_view(stream).substr(at, korinta::kMaxRequestBytes), now);
      while (reader.Next(m)) applied += m.Kind == korinta::TServerMessage::smApply && m.Text[0] == '1';
    }
    reader.Quiet(now + korinta::kPieceQuiet);
    while (reader.Next(m)) applied += m.Kind == korinta::TServerMessage::smApply && m.Text[0] == '1';
  }
  if (applied != kAdds) state.SkipWithError("requests lost");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * applied));
}
BENCHMARK(BM_ReadBurst)->Unit(benchmark::kMillisecond);

// A peer that sends cut pieces of about 1,000 bytes under 100,000 made-up addresses: the bytes the
// reader still holds after the last one (heap in use, before and after), and the senders waiting.
void BM_PiecesUnderMadeUpAddresses(benchmark::State& state) {
  constexpr int kAddresses = 100000;
  const AnsiString piece = "1," + korinta::AddEntryRequest("2001,2001,04,11,,,[" + AnsiString(1000, 'a'));
  const korinta::TServerStream::TClock::time_point now{};
  double held = 0;
  double senders = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto* reader = new korinta::TServerStream;
    korinta::TServerMessage m;
    for (int i = 0; i < kAddresses; ++i) {
      const AnsiString address = "2,10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) + "." +
                                 std::to_string(i & 255);
      reader->Feed(piece + address, now);
      while (reader->Next(m)) benchmark::DoNotOptimize(m.Text.data());
    }
    held = static_cast<double>(mallinfo2().uordblks - before);
    senders = static_cast<double>(reader->Joiner().PendingSenders());
    delete reader;
  }
  state.counters["held_bytes"] = held;
  state.counters["waiting_senders"] = senders;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAddresses));
}
BENCHMARK(BM_PiecesUnderMadeUpAddresses)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
