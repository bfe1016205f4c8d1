#pragma once

#include <QString>

// Month names and numbers as the pickers show them: Persian digits under fa;
// Jalali months by their Persian names under fa and their Latin
// transliterations elsewhere (Formats.monthName).
class PickerTexts {
  public:
    [[nodiscard]] static QString monthName(bool jalali, int month);
    [[nodiscard]] static QString number(int value);
};
