#pragma once
// Values worked out from the texts of a list box's lines (sort keys, widths), kept from one
// clearing of the list to the next: a refill with much the same lines finds each one again,
// and when they come in the order of the last round, without hashing.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

template <class V>
class TListBoxTextCache {
 public:
  struct Entry {
    std::string_view text;  // in the cache's own storage
    V value;
    std::uint32_t round = 0;  // the last round that used it
    std::uint32_t place = 0;  // its last place in that round's order of use
    Entry* movedTo = nullptr;
  };

  // The entry for Text; Make(Text) gives the value of a text not kept.
  template <class Make>
  Entry& Get(std::string_view Text, Make&& make) {
    Entry* e = nullptr;
    if (FNext < FLast.size() && FLast[FNext]->text == Text) {
      e = FLast[FNext++];
    } else if (auto it = FIndex.find(Text); it != FIndex.end()) {
      e = it->second;
      if (e->round + 1 == FRound) FNext = e->place + 1;
    } else {
      V value = make(Text);
      e = &FEntries.emplace_back(Entry{FTexts.Store(Text), std::move(value)});
      FIndex.emplace(e->text, e);
    }
    if (e->round != FRound) ++FDistinct;
    e->round = FRound;
    e->place = static_cast<std::uint32_t>(FUsed.size());
    FUsed.push_back(e);
    return *e;
  }

  // The list was emptied: what was used since the last clearing is kept one more round, the
  // rest goes. Entries handed out before stay valid only while no round ends.
  void Cleared() {
    if (FUsed.empty()) return;
    FLast.swap(FUsed);
    FUsed.clear();
    FUsed.reserve(FLast.size());
    FNext = 0;
    ++FRound;
    if (FEntries.size() > 2 * FDistinct) Compact();
    FDistinct = 0;
  }

  // Forgets every value.
  void Clear() {
    FIndex.clear();
    FEntries.clear();
    FTexts = Texts();
    FLast.clear();
    FUsed.clear();
    FNext = 0;
    FDistinct = 0;
  }

 private:
  // Keeps only the entries of the last round (called when the others outnumber them).
  void Compact() {
    std::deque<Entry> live;
    Texts texts;
    FIndex.clear();
    for (Entry*& e : FLast) {
      if (!e->movedTo) {
        Entry& k = live.emplace_back(std::move(*e));
        k.text = texts.Store(k.text);
        e->movedTo = &k;
        FIndex.emplace(k.text, &k);
      }
      e = e->movedTo;
    }
    FEntries = std::move(live);
    FTexts = std::move(texts);
  }

  // The texts one after another in large pieces, so that a round in the order of the last one
  // reads them in order.
  class Texts {
   public:
    std::string_view Store(std::string_view Text) {
      if (FPieces.empty() || Text.size() > FRoom) {
        size_t size = std::max(kPiece, Text.size());
        FPieces.push_back(std::make_unique<char[]>(size));
        FNext = FPieces.back().get();
        FRoom = size;
      }
      char* at = FNext;
      std::copy(Text.begin(), Text.end(), at);
      FNext += Text.size();
      FRoom -= Text.size();
      return {at, Text.size()};
    }

   private:
    static constexpr size_t kPiece = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> FPieces;
    char* FNext = nullptr;
    size_t FRoom = 0;
  };

  Texts FTexts;
  std::deque<Entry> FEntries;
  std::unordered_map<std::string_view, Entry*> FIndex;
  std::vector<Entry*> FLast, FUsed;  // the last round's uses and this round's, in order
  size_t FNext = 0;                  // where in the last round's order this one is expected to go on
  size_t FDistinct = 0;              // entries used in this round
  std::uint32_t FRound = 1;
};
