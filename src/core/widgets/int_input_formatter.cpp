#include "int_input_formatter.h"

namespace {

// Latin digits of text; Persian and Arabic-Indic digits become Latin ones.
QString digitsOnly(QStringView text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            out.append(c);
        else if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(u - 0x06F0 + '0'));
        else if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(u - 0x0660 + '0'));
    }
    return out;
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

bool IntInputFormatter::hasSeparator(QStringView text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '.' || u == ',' || u == '/' || u == 0x066B || u == 0x066C) return true;
    }
    return false;
}

TextEditValue IntInputFormatter::formatEditUpdate(const TextEditValue&,
                                                  const TextEditValue& newValue) const {
    QString digits = digitsOnly(newValue.text);
    if (m_maxLength > 0 && digits.size() > m_maxLength) digits.truncate(m_maxLength);
    if (m_persianDigits)
        for (QChar& c : digits) c = QChar(0x06F0 + (c.unicode() - u'0'));
    if (digits == newValue.text) return newValue;
    const int end = std::clamp(newValue.selectionEnd, 0, static_cast<int>(newValue.text.size()));
    const int caret =
        std::clamp(static_cast<int>(digitsOnly(QStringView(newValue.text).left(end)).size()), 0,
                   static_cast<int>(digits.size()));
    return {digits, caret};
}

void IntInputFormatter::apply(QObject *field) {
    if (m_refusesFractions && field && hasSeparator(field->property("text").toString()))
        emit refused();
    applyToField(*this, field);
}
