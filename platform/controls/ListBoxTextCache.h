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
    if (next_ < last_.size() && last_[next_]->text == Text) {
      e = last_[next_++];
    } else if (auto it = index_.find(Text); it != index_.end()) {
      e = it->second;
      if (e->round + 1 == round_) next_ = e->place + 1;
    } else {
      V value = make(Text);
      e = &entries_.emplace_back(Entry{texts_.Store(Text), std::move(value)});
      index_.emplace(e->text, e);
    }
    if (e->round != round_) ++distinct_;
    e->round = round_;
    e->place = static_cast<std::uint32_t>(used_.size());
    used_.push_back(e);
    return *e;
  }

  // The list was emptied: what was used since the last clearing is kept one more round, the
  // rest goes. Entries handed out before stay valid only while no round ends.
  void Cleared() {
    if (used_.empty()) return;
    last_.swap(used_);
    used_.clear();
    used_.reserve(last_.size());
    next_ = 0;
    ++round_;
    if (entries_.size() > 2 * distinct_) Compact();
    distinct_ = 0;
  }

  // Forgets every value.
  void Clear() {
    index_.clear();
    entries_.clear();
    texts_ = Texts();
    last_.clear();
    used_.clear();
    next_ = 0;
    distinct_ = 0;
  }

 private:
  // Keeps only the entries of the last round (called when the others outnumber them).
  void Compact() {
    std::deque<Entry> live;
    Texts texts;
    index_.clear();
    for (Entry*& e : last_) {
      if (!e->movedTo) {
        Entry& k = live.emplace_back(std::move(*e));
        k.text = texts.Store(k.text);
        e->movedTo = &k;
        index_.emplace(k.text, &k);
      }
      e = e->movedTo;
    }
    entries_ = std::move(live);
    texts_ = std::move(texts);
  }

  // The texts one after another in large pieces, so that a round in the order of the last one
  // reads them in order.
  class Texts {
   public:
    std::string_view Store(std::string_view Text) {
      if (pieces_.empty() || Text.size() > room_) {
        size_t size = std::max(kPiece, Text.size());
        pieces_.push_back(std::make_unique<char[]>(size));
        next_ = pieces_.back().get();
        room_ = size;
      }
      char* at = next_;
      std::copy(Text.begin(), Text.end(), at);
      next_ += Text.size();
      room_ -= Text.size();
      return {at, Text.size()};
    }

   private:
    static constexpr size_t kPiece = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> pieces_;
    char* next_ = nullptr;
    size_t room_ = 0;
  };

  Texts texts_;
  std::deque<Entry> entries_;
  std::unordered_map<std::string_view, Entry*> index_;
  std::vector<Entry*> last_, used_;  // the last round's uses and this round's, in order
  size_t next_ = 0;                  // where in the last round's order this one is expected to go on
  size_t distinct_ = 0;              // entries used in this round
  std::uint32_t round_ = 1;
};
