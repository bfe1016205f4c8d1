#include "core/utils/digits.h"

QString Digits::toLatin(const QString& text) {
    QString out = text;
    // Digits are all in the BMP, so a UTF-16 unit never splits one; surrogates stay.
    for (QChar& c : out) {
        if (isPersianDigit(c)) {
            c = QChar(u'0' + (c.unicode() - 0x06F0));
        } else if (isArabicIndicDigit(c)) {
            c = QChar(u'0' + (c.unicode() - 0x0660));
        }
    }
    return out;
}

QString Digits::toPersian(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c >= u'0' && c <= u'9') c = QChar(0x06F0 + (c.unicode() - u'0'));
    }
    return out;
}

QString Digits::digitsOnly(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : toLatin(text)) {
        if (c >= u'0' && c <= u'9') out.append(c);
    }
    return out;
}

QString Digits::normalizeMobile(const QString& text) {
    const QString d = digitsOnly(text);
    if (d.startsWith(u"0098")) return u'0' + d.mid(4);
    if (d.startsWith(u"98") && d.size() == 12) return u'0' + d.mid(2);
    if (d.size() == 10 && d.startsWith(u'9')) return u'0' + d;
    return d;
}

bool Digits::isValidMobile(const QString& text) {
    // normalizeMobile keeps only 0-9, so "^09[0-9]{9}$" is a length and prefix test.
    const QString d = normalizeMobile(text);
    return d.size() == 11 && d.startsWith(u"09");
}
