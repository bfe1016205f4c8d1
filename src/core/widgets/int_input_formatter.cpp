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

QString IntInputFormatter::kept(QStringView text, int maxLength, bool keepSeparators,
                                bool persianDigits) {
    QString out;
    int digits = 0;
    for (const QChar c : text) {
        const QString digit = digitsOnly(QStringView(&c, 1));
        if (!digit.isEmpty()) {
            if (maxLength > 0 && digits >= maxLength) continue;
            ++digits;
            const QChar d = digit.at(0);
            out.append(persianDigits ? QChar(0x06F0 + (d.unicode() - u'0')) : d);
        } else if (keepSeparators && hasSeparator(QStringView(&c, 1))) {
            out.append(c);
        }
    }
    return out;
}

TextEditValue IntInputFormatter::formatEditUpdate(const TextEditValue&,
                                                  const TextEditValue& newValue) const {
    const QString text = kept(newValue.text, m_maxLength, m_refusesFractions, m_persianDigits);
    if (text == newValue.text) return newValue;
    const int end = std::clamp(newValue.selectionEnd, 0, static_cast<int>(newValue.text.size()));
    const int caret = std::clamp(
        static_cast<int>(
            kept(QStringView(newValue.text).left(end), 0, m_refusesFractions, false).size()),
        0, static_cast<int>(text.size()));
    return {text, caret};
}

void IntInputFormatter::apply(QObject *field) {
    if (m_refusesFractions && field && hasSeparator(field->property("text").toString()))
        emit refused();
    applyToField(*this, field);
}
