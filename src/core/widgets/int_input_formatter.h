#pragma once

#include "core/widgets/text_edit_value.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

// Whole-number fields (PIN, e-mailed codes, card numbers, minutes): only
// digits remain, typed Persian and Arabic-Indic digits become Latin ones and
// the caret stays after the same digit. maxLength 0 means no limit.
//
// A field of quantities (refusesFractions) keeps a typed decimal or group
// separator and says the field takes whole numbers: dropping it would turn
// "2.5" into 25, and the form refuses the text on save instead.
class IntInputFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY maxLengthChanged)
    Q_PROPERTY(bool refusesFractions READ refusesFractions WRITE setRefusesFractions NOTIFY
                   refusesFractionsChanged)
    // Writes the digits in Persian, as the amount fields beside it do under fa.
    Q_PROPERTY(
        bool persianDigits READ persianDigits WRITE setPersianDigits NOTIFY persianDigitsChanged)

  public:
    explicit IntInputFormatter(QObject *parent = nullptr) : QObject(parent) {}
    explicit IntInputFormatter(int maxLength, QObject *parent = nullptr)
        : QObject(parent), m_maxLength(maxLength) {}

    [[nodiscard]] int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);
    [[nodiscard]] bool refusesFractions() const { return m_refusesFractions; }
    void setRefusesFractions(bool refuses);
    [[nodiscard]] bool persianDigits() const { return m_persianDigits; }
    void setPersianDigits(bool persian);

    // Whether text holds a decimal or group separator: . , ٫ ٬ or /.
    [[nodiscard]] static bool hasSeparator(QStringView text);
    // What a field keeps of text: its digits in Latin, at most maxLength of
    // them when above 0, and with keepSeparators the separators among them.
    [[nodiscard]] static QString kept(QStringView text, int maxLength, bool keepSeparators);
    // QML: whether the field's text is refused (a field of quantities holding
    // a separator), for its error state.
    Q_INVOKABLE [[nodiscard]] bool refuses(const QString& text) const {
        return m_refusesFractions && hasSeparator(text);
    }

    [[nodiscard]] TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                                 const TextEditValue& newValue) const;
    // QML: formats the field after an edit (see applyToField); emits refused
    // when a field of quantities was given a separator.
    Q_INVOKABLE void apply(QObject *field);

  signals:
    void maxLengthChanged();
    void refusesFractionsChanged();
    void persianDigitsChanged();
    void refused();

  private:
    int m_maxLength = 0;
    bool m_refusesFractions = false;
    bool m_persianDigits = false;
};
