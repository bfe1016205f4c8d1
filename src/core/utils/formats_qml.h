#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

class QQmlEngine;
class QJSEngine;

// Formats for the views, as the QML singleton "Formats": every call returns
// finished text in the current interface language. Dates may be given as a
// JS Date, a QDate/QDateTime or a record's ISO date text; null, undefined,
// "" and unparsable text show "—".
//
//   Text { text: Formats.money(invoice.total) + " " + Localization.t("common.toman") }
//   Text { text: Formats.date(task.dueAt) }
//
// Bindings that read `language` re-evaluate when the language switches.
class FormatsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Formats)
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool isFa READ isFa NOTIFY languageChanged)
    Q_PROPERTY(QString groupSeparator READ groupSeparator CONSTANT)
    Q_PROPERTY(QString listSeparator READ listSeparator NOTIFY languageChanged)

  public:
    static FormatsQml *create(QQmlEngine *, QJSEngine *);
    // Formats::setLanguage tells the views through this.
    static void languageWasSet();

    [[nodiscard]] QString language() const;
    [[nodiscard]] bool isFa() const;
    [[nodiscard]] QString groupSeparator() const;
    [[nodiscard]] QString listSeparator() const;

    Q_INVOKABLE [[nodiscard]] QString faDigits(const QString& text) const;
    Q_INVOKABLE [[nodiscard]] QString faDigitsIfFa(const QString& text) const;
    Q_INVOKABLE [[nodiscard]] QString number(qint64 value) const;
    Q_INVOKABLE [[nodiscard]] QString money(qint64 amount) const;
    // money, a blank and the translated "common.toman".
    Q_INVOKABLE [[nodiscard]] QString moneyWithUnit(qint64 amount) const;
    Q_INVOKABLE [[nodiscard]] QString date(const QVariant& value) const;
    Q_INVOKABLE [[nodiscard]] QString shortDate(const QVariant& value) const;
    Q_INVOKABLE [[nodiscard]] QString monthName(int month, bool jalali = true) const;
    Q_INVOKABLE [[nodiscard]] QString duration(qint64 seconds) const;
    Q_INVOKABLE [[nodiscard]] QString clock(qint64 seconds) const;
    Q_INVOKABLE [[nodiscard]] QString time(const QVariant& value) const;
    Q_INVOKABLE [[nodiscard]] QString percent(qint64 value) const;

    // A QML value as a date-time: none for null, undefined, "" and bad text.
    [[nodiscard]] static std::optional<QDateTime> toDateTime(const QVariant& value);

  signals:
    void languageChanged();

  private:
    friend FormatsQml& formatsQmlProvider();
    explicit FormatsQml(QObject *parent = nullptr);
};

FormatsQml& formatsQmlProvider();
