#pragma once

#include "core/widgets/text_edit_value.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The formatter of every amount field: at most 15 digits, Latin, Persian and
// Arabic-Indic digits accepted, grouped while typing, the caret kept after the
// same digit. A QML MoneyField makes one and calls apply() on each edit; its
// separator and digits follow the current language unless set.
//
// Amounts are whole tomans: a typed decimal sign (see decimalMarksFor) is
// kept with the digits after it, and the field and the forms reading it
// refuse the text, so "1500.5" never becomes 15,005. The group separator
// stays harmless: it is dropped and the digits regrouped.
class MoneyInputFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString separator READ separator WRITE setSeparator NOTIFY settingsChanged)
    Q_PROPERTY(bool persianDigits READ persianDigits WRITE setPersianDigits NOTIFY settingsChanged)

  public:
    static constexpr int kMaxDigits = 15;

    explicit MoneyInputFormatter(QObject *parent = nullptr);
    // Fixed settings; the decimal signs are those of language beside separator.
    MoneyInputFormatter(QChar separator, bool persianDigits,
                        const QString& language = QStringLiteral("en"), QObject *parent = nullptr);

    // The settings of the current language, read off Formats.money of 1000.
    void useCurrentLanguage();
    // The settings found in a sample of Formats.money (exposed for tests).
    void useSample(const QString& sample);

    [[nodiscard]] QString separator() const { return m_separator; }
    void setSeparator(const QString& separator);
    [[nodiscard]] bool persianDigits() const { return m_persianDigits; }
    void setPersianDigits(bool persian);

    [[nodiscard]] TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                                 const TextEditValue& newValue) const;
    [[nodiscard]] QString group(const QString& digits) const;

    // The signs that make an amount typed under language a fraction: the
    // language's decimal sign, "٫" and ".", and "/" under fa, less the
    // separator amounts are grouped with. "2,5" is 25 under en, refused under
    // fr and tr; "2.5" is refused but under tr, whose group separator it is.
    [[nodiscard]] static QString decimalMarksFor(const QString& language, const QString& separator);
    // Whether text holds a decimal sign for this formatter's settings.
    Q_INVOKABLE [[nodiscard]] bool refuses(const QString& text) const;
    // The same for the current language, as the forms read it.
    [[nodiscard]] static bool holdsFraction(const QString& text);

    // The Latin digits of text, at most 15, leading zeros dropped unless kept.
    [[nodiscard]] static QString digitsOf(const QString& text, bool keepLeadingZeros = false);
    // The amount typed in an amount field: 0 without digits, and for a
    // fraction, which its form refuses.
    Q_INVOKABLE [[nodiscard]] static qint64 parse(const QString& text);
    // The first text of an amount field: empty for 0 and below.
    Q_INVOKABLE [[nodiscard]] static QString initialFor(qint64 amount);

    // QML: formats the field after an edit (see applyToField).
    Q_INVOKABLE void apply(QObject *field) const;

  signals:
    void settingsChanged();

  private:
    QString m_separator = QStringLiteral(",");
    QString m_language;
    QString m_decimalMarks;
    bool m_persianDigits = false;
    bool m_followLanguage = true;
};
