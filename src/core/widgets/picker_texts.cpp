/*
 * Supplies picker month names and numbers by way of Formats.
 */
#include "core/widgets/picker_texts.h"

#include "core/utils/formats.h"

QString PickerTexts::monthName(bool jalali, int month) {
    // Months count from 1; anything outside 1 to 12 gives an empty name.
    if (month < 1 || month > 12) return {};
    return Formats::monthName(month, jalali);
}

QString PickerTexts::number(int value) {
    return Formats::faDigitsIfFa(QString::number(value));
}
