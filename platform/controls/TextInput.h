#pragma once
// What the one-line text controls (edit box, combo box) share: the check of what the user types.
#include <QValidator>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace controls_detail {
// Takes CR and LF out of a one-line edit's text (typed, pasted or set); refuses text that CP932
// cannot hold or that is longer than the limit in bytes.
class SjisValidator : public QValidator {
 public:
  SjisValidator(QObject* Parent, const int* MaxLength) : QValidator(Parent), FMaxLength(MaxLength) {}
  State validate(QString& input, int& pos) const override {
    for (qsizetype i = input.size(); i-- > 0;)
      if (input[i] == u'\r' || input[i] == u'\n') {
        input.remove(i, 1);
        if (i < pos) --pos;
      }
    AnsiString s;
    try {
      s = QStringToSjis(input);
    } catch (const Exception&) {
      return Invalid;
    }
    if (*FMaxLength > 0 && static_cast<int>(s.size()) > *FMaxLength) return Invalid;
    return Acceptable;
  }

 private:
  const int* FMaxLength;
};
// The text without CR and LF (in Shift-JIS neither is ever a second byte).
inline AnsiString WithoutLineBreaks(AnsiString s) {
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
  return s;
}
}  // namespace controls_detail
