#pragma once

#include "text_edit_value.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The formatter of every amount field: at most 15 digits, Latin, Persian and
// Arabic-Indic digits accepted, grouped while typing, the caret kept after the
// same digit. A QML MoneyField makes one and calls apply() on each edit; its
// separator and digits follow the current language unless set.
//
// Amounts are whole tomans: a typed decimal sign (".", "," or "٫" where it is
// not the language's group separator) is kept with the digits after it, and
// the field and the forms reading it refuse the text, so "1500.5" never
// becomes 15,005.
class MoneyInputFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString separator READ separator WRITE setSeparator NOTIFY settingsChanged)
    Q_PROPERTY(bool persianDigits READ persianDigits WRITE setPersianDigits NOTIFY settingsChanged)

  public:
    static constexpr int kMaxDigits = 15;

    explicit MoneyInputFormatter(QObject *parent = nullptr);
    MoneyInputFormatter(QChar separator, bool persianDigits, QObject *parent = nullptr);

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

    // Whether text holds a decimal sign for this formatter's separator.
    Q_INVOKABLE [[nodiscard]] bool refuses(const QString& text) const;
    // The same for the current language's separator, as the forms read it.
    [[nodiscard]] static bool holdsFraction(const QString& text);

    // The Latin digits of text, at most 15, leading zeros dropped unless kept.
    [[nodiscard]] static QString digitsOf(const QString& text, bool keepLeadingZeros = false);
    // The amount typed in an amount field (0 without digits).
    Q_INVOKABLE [[nodiscard]] static qint64 parse(const QString& text);
    // The first text of an amount field: empty for 0 and below.
    Q_INVOKABLE [[nodiscard]] static QString initialFor(qint64 amount);

    // QML: formats the field after an edit (see applyToField).
    Q_INVOKABLE void apply(QObject *field) const;

  signals:
    void settingsChanged();

  private:
    QString m_separator = QStringLiteral(",");
    bool m_persianDigits = false;
    bool m_followLanguage = true;
};
