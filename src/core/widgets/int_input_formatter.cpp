/*
 * Reduces the text of a whole-number field to its digits and works out where the caret belongs
 * afterwards. formatEditUpdate() filters and cuts through kept(), turns the digits Persian if
 * asked, then filters the text left of the caret to place it. apply() runs this on a field and
 * reads the text back to decide whether to emit refused.
 */
#include "core/widgets/int_input_formatter.h"

#include <algorithm>

namespace {

bool isSeparator(ushort u) {
    return u == '.' || u == ',' || u == '/' || u == 0x066B || u == 0x066C;
}

// Latin digits of text; Persian and Arabic-Indic digits become Latin ones.
// With keepSeparators, the separators stay where they were typed.
QString digitsOnly(QStringView text, bool keepSeparators = false) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            out.append(c);
        else if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(u - 0x06F0 + '0'));
        else if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(u - 0x0660 + '0'));
        else if (keepSeparators && isSeparator(u))
            out.append(c);
    }
    return out;
}

// The first max digits of text and the separators among them.
QString firstDigits(const QString& text, int max) {
    // Separators do not count towards max: with max 3, "12.345" is cut before the 4 and gives
    // "12.3".
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isDigit() && ++seen > max) return text.left(i);
    }
    return text;
}

}  // namespace

void IntInputFormatter::setMaxLength(int maxLength) {
    maxLength = std::max(0, maxLength);
    if (maxLength == m_maxLength) return;
    m_maxLength = maxLength;
    emit maxLengthChanged();
}

void IntInputFormatter::setPersianDigits(bool persian) {
    if (persian == m_persianDigits) return;
    m_persianDigits = persian;
    emit persianDigitsChanged();
}

void IntInputFormatter::setRefusesFractions(bool refuses) {
    if (refuses == m_refusesFractions) return;
    m_refusesFractions = refuses;
    emit refusesFractionsChanged();
}

QString IntInputFormatter::kept(QStringView text, int maxLength, bool keepSeparators) {
    const QString digits = digitsOnly(text, keepSeparators);
    return maxLength > 0 ? firstDigits(digits, maxLength) : digits;
}

bool IntInputFormatter::hasSeparator(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isSeparator(c.unicode()); });
}

TextEditValue IntInputFormatter::formatEditUpdate(const TextEditValue&,
                                                  const TextEditValue& newValue) const {
    QString digits = kept(newValue.text, m_maxLength, m_refusesFractions);
    if (m_persianDigits)
        for (QChar& c : digits)
            if (c.isDigit()) c = QChar(0x06F0 + (c.unicode() - u'0'));
    // Compared after the change to Persian digits, so text already in its final form passes
    // through with its selection untouched.
    if (digits == newValue.text) return newValue;
    const int end = std::clamp(newValue.selectionEnd, 0, static_cast<int>(newValue.text.size()));
    // Each kept character takes one place, so the filtered length of the text before the caret is
    // its new position: in "1a2" with the caret at 3 it becomes 2. The upper bound matters when
    // the maximum length cut digits before the caret.
    const int caret =
        std::clamp(static_cast<int>(
                       digitsOnly(QStringView(newValue.text).left(end), m_refusesFractions).size()),
                   0, static_cast<int>(digits.size()));
    return {digits, caret};
}

void IntInputFormatter::apply(QObject *field) {
    applyToField(*this, field);
    // The text is read after formatting, which left the separators in. The signal therefore
    // repeats on each call while one remains, not just when it is typed.
    if (field && refuses(field->property("text").toString())) emit refused();
}

#include "moc_int_input_formatter.cpp"
