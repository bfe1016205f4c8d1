/*
 * Formats amounts while they are typed and reads them back as whole numbers. The separator, digit
 * style and decimal signs come from a sample amount in the current language, or from the caller,
 * and settle how formatEditUpdate() treats an edit: it strips the text to digits, regroups them
 * and finds the caret again by counting digits. Text with a decimal sign is split there, and its
 * whole part goes through the same function. The static parse() and holdsFraction() use the
 * current language instead of an instance's settings.
 */
#include "core/widgets/money_input_formatter.h"

#include "core/l10n/localization.h"
#include "core/utils/formats.h"

#include <QLocale>

#include <algorithm>

namespace {

// The value of a Latin, Persian or Arabic-Indic digit, or -1.
int digitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= 0x06F0 && c <= 0x06F9) return static_cast<int>(c - 0x06F0);
    if (c >= 0x0660 && c <= 0x0669) return static_cast<int>(c - 0x0660);
    return -1;
}

// Where text holds one of the decimal signs given, or -1.
qsizetype decimalAt(const QString& text, const QString& marks) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (marks.contains(text.at(i))) return i;
    return -1;
}

// The group separator of a sample of Formats.money: its first non-digit.
QString separatorIn(const QString& sample) {
    for (const char32_t c : sample.toUcs4())
        if (digitValue(c) < 0) return QString::fromUcs4(&c, 1);
    // A sample without any separator, such as "1000", falls back to the comma.
    return QStringLiteral(",");
}

QString persianOf(const QString& latin) {
    QString out = latin;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9') c = QChar(0x06F0 + (c.unicode() - u'0'));
    return out;
}

}  // namespace

MoneyInputFormatter::MoneyInputFormatter(QObject *parent) : QObject(parent) {
    useCurrentLanguage();
    // The connection stays for the object's lifetime; once a setter has cleared m_followLanguage,
    // a language change does nothing here.
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        if (m_followLanguage) useCurrentLanguage();
    });
}

// The decimal signs are computed from m_separator, which works because that member is declared,
// and so initialised, before m_decimalMarks.
MoneyInputFormatter::MoneyInputFormatter(QChar separator, bool persianDigits,
                                         const QString& language, QObject *parent)
    : QObject(parent)
    , m_separator(separator)
    , m_language(language)
    , m_decimalMarks(decimalMarksFor(language, m_separator))
    , m_persianDigits(persianDigits)
    , m_followLanguage(false) {}

void MoneyInputFormatter::useCurrentLanguage() {
    // Must be set before useSample(), which derives the decimal signs from m_language.
    m_language = Formats::language();
    useSample(Formats::money(1000));
}

void MoneyInputFormatter::useSample(const QString& sample) {
    const QString separator = separatorIn(sample);
    // Any first character other than a Latin digit counts as Persian digits; an empty sample
    // counts as Latin.
    const bool persian = !sample.isEmpty() && !(sample.at(0) >= u'0' && sample.at(0) <= u'9');
    const QString marks = decimalMarksFor(m_language, separator);
    if (separator == m_separator && persian == m_persianDigits && marks == m_decimalMarks) return;
    m_separator = separator;
    m_persianDigits = persian;
    m_decimalMarks = marks;
    emit settingsChanged();
}

void MoneyInputFormatter::setSeparator(const QString& separator) {
    // Cleared before the comparison, so setting the value already in use also stops the formatter
    // from following the language.
    m_followLanguage = false;
    if (separator == m_separator) return;
    m_separator = separator;
    m_decimalMarks = decimalMarksFor(m_language, separator);
    emit settingsChanged();
}

void MoneyInputFormatter::setPersianDigits(bool persian) {
    m_followLanguage = false;
    if (persian == m_persianDigits) return;
    m_persianDigits = persian;
    emit settingsChanged();
}

QString MoneyInputFormatter::digitsOf(const QString& text, bool keepLeadingZeros) {
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const int d = digitValue(c);
        if (d < 0) continue;
        // Zeros are skipped until a first digit is stored: "007050" gives "7050".
        if (d == 0 && !keepLeadingZeros && out.isEmpty()) continue;
        out.append(QChar(u'0' + d));
        if (out.size() == kMaxDigits) break;
    }
    return out;
}

QString MoneyInputFormatter::decimalMarksFor(const QString& language, const QString& separator) {
    const bool fa = language == u"fa";
    const QString own = fa ? QStringLiteral("\u066B") : QLocale(language).decimalPoint();
    // Persian writers often type "/" for their decimal sign.
    const QString candidates[] = {own, QStringLiteral("\u066B"), QStringLiteral("."),
                                  fa ? QStringLiteral("/") : QString()};
    // Marks that are empty, longer than one character, repeated or equal to the separator are left
    // out. Under tr with "." as separator, this leaves "," and "٫".
    QString marks;
    for (const QString& mark : candidates)
        if (mark.size() == 1 && mark != separator && !marks.contains(mark)) marks += mark;
    return marks;
}

bool MoneyInputFormatter::refuses(const QString& text) const {
    return decimalAt(text, m_decimalMarks) >= 0;
}

bool MoneyInputFormatter::holdsFraction(const QString& text) {
    const QString separator = separatorIn(Formats::money(1000));
    return decimalAt(text, decimalMarksFor(Formats::language(), separator)) >= 0;
}

qint64 MoneyInputFormatter::parse(const QString& text) {
    if (holdsFraction(text)) return 0;
    const QString digits = digitsOf(text);
    // digitsOf() stops at 15 digits, so the number always fits a qint64.
    return digits.isEmpty() ? 0 : digits.toLongLong();
}

QString MoneyInputFormatter::initialFor(qint64 amount) {
    if (amount <= 0) return {};
    return Formats::money(amount);
}

QString MoneyInputFormatter::group(const QString& digits) const {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in wherever the number of digits left is a multiple of three: with
        // seven digits that is before indexes 1 and 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out.append(m_separator);
        out.append(digits.at(i));
    }
    return m_persianDigits ? persianOf(out) : out;
}

TextEditValue MoneyInputFormatter::formatEditUpdate(const TextEditValue& oldValue,
                                                    const TextEditValue& newValue) const {
    // A decimal sign stays, with the digits after it, for the field to refuse.
    if (const qsizetype sign = decimalAt(newValue.text, m_decimalMarks); sign >= 0) {
        // A negative selectionEnd means no known caret and is taken as the end of the text.
        const int end = newValue.selectionEnd < 0
                            ? int(newValue.text.size())
                            : std::min(newValue.selectionEnd, int(newValue.text.size()));
        const qsizetype oldSign = decimalAt(oldValue.text, m_decimalMarks);
        // The part before the first sign holds no decimal sign, so this recursion goes one level
        // deep. The old text is cut at its sign too, because the call compares digit counts: going
        // from "1.25" to "01.25" must compare 1 digit with 2 for the new zero to be dropped.
        const TextEditValue whole =
            formatEditUpdate({oldSign >= 0 ? oldValue.text.left(oldSign) : oldValue.text, -1},
                             {newValue.text.left(sign), std::min(end, int(sign))});
        // Zeros are kept because they carry value here: "05" after the sign must not become "5".
        // Further signs are dropped, so "1.2.5" becomes "1.25".
        const QString fraction = digitsOf(newValue.text.mid(sign + 1), true);
        const QString text = whole.text + newValue.text.at(sign) +
                             (m_persianDigits ? persianOf(fraction) : fraction);
        // Up to the sign, the caret is the one found for the whole part. Past it, count from the
        // regrouped whole: "1234.5" with the caret at 6 becomes "1,234.5" with 5 + 1 + 1 = 7.
        const int caret =
            end <= sign
                ? std::clamp(whole.selectionEnd, 0, int(whole.text.size()))
                : int(whole.text.size()) + 1 +
                      int(digitsOf(newValue.text.mid(sign + 1, end - sign - 1), true).size());
        return {text, caret};
    }
    QString digits = digitsOf(newValue.text, true);
    qsizetype dropped = 0;
    // Leading zeros go only when the edit added digits. Deleting the 1 of "1,000" leaves "000", so
    // a new first digit can still be typed before them.
    if (digits.size() > digitsOf(oldValue.text, true).size()) {
        const QString trimmed = digitsOf(digits);
        dropped = digits.size() - trimmed.size();
        digits = trimmed;
    }
    // A lone "0" typed into an empty field ends here as well, since trimming leaves nothing.
    if (digits.isEmpty()) return {QString(), 0};

    int count = -1;
    if (newValue.selectionEnd >= 0) {
        const int end = std::min(newValue.selectionEnd, static_cast<int>(newValue.text.size()));
        // The dropped zeros stood at the front, so they are taken off the count of digits before
        // the caret. With the caret ahead of them the result is negative, hence the clamp to 0.
        const qsizetype before = digitsOf(newValue.text.left(end), true).size() - dropped;
        count = static_cast<int>(std::clamp<qsizetype>(before, 0, digits.size()));
    }

    const QString text = group(digits);
    int caret = static_cast<int>(text.size());
    if (count == 0) {
        caret = 0;
    } else if (count > 0) {
        // Walks to the digit that was last before the caret and stops right after it. Typing 4
        // after "123" gives a count of 4, and in "1,234" the fourth digit ends at 5.
        int seen = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (digitValue(text.at(i).unicode()) >= 0 && ++seen == count) {
                caret = i + 1;
                break;
            }
        }
    }
    return {text, caret};
}

void MoneyInputFormatter::apply(QObject *field) const {
    applyToField(*this, field);
}

#include "moc_money_input_formatter.cpp"
