#pragma once
// The root classes and the string lists.
#include <functional>
#include <vector>

#include "platform/rtl/AnsiString.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
 public:
  // Copies Source's content into this object; raises EConvertError when the kinds don't fit.
  virtual void Assign(TPersistent* Source);
};

// An ordered list of byte strings. Derived classes provide the storage; every operation of the
// list rules (comma text, text files, search, batches) lives here.
class TStrings : public TPersistent {
 public:
  virtual int Count() const = 0;
  // The line at Index; an index that holds no line raises the list-index error.
  virtual AnsiString Get(int Index) const = 0;
  virtual void Put(int Index, const AnsiString& S);
  virtual void Insert(int Index, const AnsiString& S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const AnsiString& S);
  void AddStrings(const TStrings& Strings);

  AnsiString operator[](int Index) const { return Get(Index); }
  AnsiString Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const AnsiString& S) { Put(Index, S); }

  // First line equal to S by the user's locale with letter case ignored, or -1.
  virtual int IndexOf(const AnsiString& S) const;

  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& Value);
  // Every line followed by CR LF.
  virtual AnsiString Text() const;
  // Splits at CR LF, a lone CR or a lone LF; stops at a NUL byte.
  void SetText(const AnsiString& Value);
  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName) const;

  void Assign(TPersistent* Source) override;
  void Assign(const TStrings& Source);

  // Changes between BeginUpdate and the matching EndUpdate are announced once, at the end.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 protected:
  // Called when the update count leaves or reaches zero.
  virtual void SetUpdateState(bool Updating) {}
  // Replaces every line by Lines as one batch of changes (clearing, then adding each).
  virtual void ReplaceLines(std::vector<AnsiString>&& Lines);

 private:
  int FUpdateCount = 0;
};

// Runs Work as one batch of List's changes; the batch ends also when Work fails. The end is
// never in a destructor: a change handler that raises there reaches the caller.
template <class Work>
void InBatch(TStrings& List, Work work) {
  List.BeginUpdate();
  try {
    work();
  } catch (...) {
    List.EndUpdate();
    throw;
  }
  List.EndUpdate();
}

// Raises the list-index error "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)".
[[noreturn]] void ListIndexError(int Index);

// Splits one comma text into its fields by the list rules.
std::vector<AnsiString> SplitCommaText(const AnsiString& Value);
// Joins fields into one comma text by the list rules.
AnsiString JoinCommaText(const std::vector<AnsiString>& Items);
// Splits a text into lines: CR LF, lone CR and lone LF end a line; a NUL byte ends the text.
std::vector<AnsiString> SplitTextLines(std::string_view Value);

class TStringList : public TStrings {
 public:
  TStringList() = default;
  TStringList(const TStringList& other) : TStrings(), FItems(other.FItems) {}
  TStringList& operator=(const TStringList& other) {
    Assign(other);
    return *this;
  }

  int Count() const override { return static_cast<int>(FItems.size()); }
  AnsiString Get(int Index) const override;
  void Put(int Index, const AnsiString& S) override;
  void Insert(int Index, const AnsiString& S) override;
  void Delete(int Index) override;
  void Clear() override;

  // Fired after every change, or once at the end of a batch.
  TNotifyEvent OnChange;

  const std::vector<AnsiString>& Lines() const { return FItems; }
  // Replaces every line by Lines, taken over whole: one batch, one notification.
  void SetLines(std::vector<AnsiString> Lines) { ReplaceLines(std::move(Lines)); }

 protected:
  void SetUpdateState(bool Updating) override;
  void ReplaceLines(std::vector<AnsiString>&& Lines) override;
  void Changed();

 public:
  AnsiString Text() const override;

 private:
  std::vector<AnsiString> FItems;
};
