#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

// The user's payment details as invoices and statements print them.
struct PaymentInfo {
    QString holderName;
    QString bankName;
    QString cardNumber;
    QString sheba;

    // (translated label, value) for each field that is not blank, in a fixed order.
    [[nodiscard]] QList<QPair<QString, QString>> rows() const;
    [[nodiscard]] bool isEmpty() const { return rows().isEmpty(); }

    // 16 digits (Latin or Persian) as four groups joined by "-", each digit in
    // its own script; anything else trimmed as it was.
    [[nodiscard]] static QString groupCard(const QString& text);
    // Blank-free upper case, with "IR" in front of a bare 24-digit number.
    [[nodiscard]] static QString formatSheba(const QString& text);

    bool operator==(const PaymentInfo&) const = default;
};

// Follows the signed-in user's profile; changes only when the user does.
class PaymentInfoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList rows READ rowsForQml NOTIFY infoChanged)

  public:
    // No default: the QML engine would take it over create() and make a
    // second, unparented holder of its own.
    explicit PaymentInfoController(QObject *parent);
    static PaymentInfoController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const PaymentInfo& info() const { return m_info; }
    // [{label, value}]
    [[nodiscard]] QVariantList rowsForQml() const;

  signals:
    void infoChanged();

  private:
    void update();
    PaymentInfo m_info;
};

PaymentInfoController& paymentInfoProvider();
