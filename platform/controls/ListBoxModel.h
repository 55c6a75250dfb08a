#pragma once
// The list box's model: its lines, their selection and, in a sorted box's updates, the lines
// collected to be placed in one sort.
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/controls/ListBoxTextCache.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Sjis.h"

namespace controls_detail {
// Sort keys of the texts added to a sorted box in updates. An entry also keeps its rank among the
// lines of the last placing: two entries ranked in the same placing compare by their ranks.
struct SortKeyValue {
  AnsiTextSortKey key;
  std::uint32_t placing = 0;  // 0: never placed
  std::uint32_t rank = 0;     // the place of the first of its equal lines
};

class SortKeyCache {
 public:
  using Entry = TListBoxTextCache<SortKeyValue>::Entry;
  Entry& Get(std::string_view Text) {
    return FCache.Get(Text, [](std::string_view t) { return SortKeyValue{AnsiTextSortKey(AnsiString(t))}; });
  }
  void Cleared() { FCache.Cleared(); }

  std::uint32_t lastPlacing = 0;

 private:
  TListBoxTextCache<SortKeyValue> FCache;
};

// The lines of a sorted box during an update: the items that stood when collecting began
// (numbers below existing) and the lines added since (existing and up, in the order of adding),
// kept in their sorted order as blocks of line numbers.
struct SortedLines {
  static constexpr size_t kBlock = 512;
  static constexpr std::uint32_t kNoRank = UINT32_MAX;

  size_t existing = 0;
  std::vector<AnsiString> added;
  std::vector<SortKeyCache::Entry*> entries;  // by line number
  std::vector<std::uint32_t> ranks;           // by line number: from the last placing, or kNoRank
  std::vector<std::vector<std::uint32_t>> blocks;

  bool Active() const { return !blocks.empty(); }
  size_t Count() const { return existing + added.size(); }
  void Reset() { *this = SortedLines(); }

  int Compare(std::uint32_t a, std::uint32_t b) const {
    if (ranks[a] != kNoRank && ranks[b] != kNoRank) return ranks[a] < ranks[b] ? -1 : ranks[a] > ranks[b] ? 1 : 0;
    return entries[a]->value.key.Compare(entries[b]->value.key);
  }

  // Starts with the box's items; false when they are not in order (then each line must still be
  // added at its place by a binary search). Room is made for as many more lines as Expected.
  bool Begin(const std::vector<AnsiString>& items, SortKeyCache& cache, size_t expected) {
    Reset();
    added.reserve(expected);
    entries.reserve(items.size() + expected);
    ranks.reserve(items.size() + expected);
    for (const AnsiString& s : items) {
      Take(cache.Get(s), cache);
      auto n = static_cast<std::uint32_t>(entries.size());
      if (n > 1 && Compare(n - 2, n - 1) > 0) {
        Reset();
        return false;
      }
    }
    existing = items.size();
    for (size_t i = 0; i < existing; i += kBlock) {
      std::vector<std::uint32_t>& b = blocks.emplace_back();
      for (size_t j = i; j < std::min(existing, i + kBlock); ++j) b.push_back(static_cast<std::uint32_t>(j));
    }
    if (blocks.empty()) blocks.emplace_back();
    return true;
  }

  // Puts a line after every line that does not sort after it; returns its place.
  size_t Add(AnsiString s, SortKeyCache& cache) {
    auto line = static_cast<std::uint32_t>(Count());
    Take(cache.Get(s), cache);
    added.push_back(std::move(s));
    auto after = [&](std::uint32_t other) { return Compare(line, other) < 0; };
    auto b = std::partition_point(blocks.begin(), blocks.end() - 1,
                                  [&](const std::vector<std::uint32_t>& v) { return !after(v.back()); });
    auto at = std::partition_point(b->begin(), b->end(), [&](std::uint32_t other) { return !after(other); });
    size_t place = static_cast<size_t>(at - b->begin());
    for (auto i = blocks.begin(); i != b; ++i) place += i->size();
    b->insert(at, line);
    if (b->size() >= 2 * kBlock) {
      std::vector<std::uint32_t> upper(b->begin() + kBlock, b->end());
      b->resize(kBlock);
      blocks.insert(b + 1, std::move(upper));
    }
    return place;
  }

  // Ranks the lines in their order as a new placing (equal lines share the first one's place).
  void Rank(SortKeyCache& cache) {
    std::uint32_t placing = ++cache.lastPlacing, place = 0, rank = 0, previous = 0;
    for (const auto& block : blocks)
      for (std::uint32_t line : block) {
        if (place == 0 || Compare(previous, line) != 0) rank = place;
        entries[line]->value.placing = placing;
        entries[line]->value.rank = rank;
        previous = line;
        ++place;
      }
  }

 private:
  void Take(SortKeyCache::Entry& e, const SortKeyCache& cache) {
    entries.push_back(&e);
    ranks.push_back(e.value.placing != 0 && e.value.placing == cache.lastPlacing ? e.value.rank : kNoRank);
  }
};
}  // namespace controls_detail

// The lines of a list box, as its view shows them.
struct TCustomListBox::Model : QAbstractListModel {
  explicit Model(TCustomListBox* box) : FBox(box), selection(this) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(items.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(items.size())) return {};
    if (role == Qt::DisplayRole) return SjisToQString(items[static_cast<size_t>(index.row())]);
    if (role == Qt::SizeHintRole) return QSize(FBox->FHorzScroll ? std::max(1, FBox->FHorzExtent) : 1, FBox->FItemHeight);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
  }

  int Insert(int row, const AnsiString& s) {
    beginInsertRows(QModelIndex(), row, row);
    items.insert(items.begin() + row, s);
    endInsertRows();
    return row;
  }
  void Append(std::vector<AnsiString>&& lines) {
    const int from = static_cast<int>(items.size());
    beginInsertRows(QModelIndex(), from, from + static_cast<int>(lines.size()) - 1);
    items.insert(items.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    endInsertRows();
  }
  void Remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    items.erase(items.begin() + row);
    endRemoveRows();
  }
  // Gives back the lines it held.
  std::vector<AnsiString> Reset(std::vector<AnsiString> v) {
    beginResetModel();
    items.swap(v);
    endResetModel();
    return v;
  }
  void Relayout() {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
  }

  TCustomListBox* FBox;
  std::vector<AnsiString> items;
  QItemSelectionModel selection;
  controls_detail::SortKeyCache keys;
  controls_detail::SortedLines collected;
  std::vector<AnsiString> spare;  // lines cleared in this update, whose storage the lines added take
  bool collectRefused = false;    // this update adds one by one
  bool placePosted = false;
};
