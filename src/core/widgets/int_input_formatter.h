#pragma once

#include "text_edit_value.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

// Whole-number fields (PIN, e-mailed codes, card numbers, minutes): only
// digits remain, typed Persian and Arabic-Indic digits become Latin ones and
// the caret stays after the same digit. maxLength 0 means no limit.
class IntInputFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY maxLengthChanged)

  public:
    explicit IntInputFormatter(QObject *parent = nullptr) : QObject(parent) {}
    explicit IntInputFormatter(int maxLength, QObject *parent = nullptr)
        : QObject(parent), m_maxLength(maxLength) {}

    [[nodiscard]] int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);

    [[nodiscard]] TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                                 const TextEditValue& newValue) const;
    // QML: formats the field after an edit (see applyToField).
    Q_INVOKABLE void apply(QObject *field) const;

  signals:
    void maxLengthChanged();

  private:
    int m_maxLength = 0;
};
