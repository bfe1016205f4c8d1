#pragma once

#include "core/widgets/route_names.h"

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QString>

// How one feature opens another's screen or sheet without knowing it: the
// app registers each feature's openers under a name ("finance.income-form")
// at start, and a view opens by name. One table per engine, so an opener
// never outlives the engine its function belongs to.
class Routes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The route names (see route_names.h), so a misspelt one fails qmllint.
    Q_PROPERTY(QString taskForm READ taskForm CONSTANT)
    Q_PROPERTY(QString timerStart READ timerStart CONSTANT)
    Q_PROPERTY(QString timerStop READ timerStop CONSTANT)
    Q_PROPERTY(QString manualTime READ manualTime CONSTANT)
    Q_PROPERTY(QString incomeForm READ incomeForm CONSTANT)
    Q_PROPERTY(QString incomeRemove READ incomeRemove CONSTANT)
    Q_PROPERTY(QString invoiceForm READ invoiceForm CONSTANT)
    Q_PROPERTY(QString projectDetail READ projectDetail CONSTANT)
    Q_PROPERTY(QString clientForm READ clientForm CONSTANT)
    Q_PROPERTY(QString ledgerEntryForm READ ledgerEntryForm CONSTANT)
    Q_PROPERTY(QString ledgerTab READ ledgerTab CONSTANT)
    Q_PROPERTY(QString appLockSettings READ appLockSettings CONSTANT)
    Q_PROPERTY(QString calendarScreen READ calendarScreen CONSTANT)
    Q_PROPERTY(QString clientsScreen READ clientsScreen CONSTANT)
    Q_PROPERTY(QString notesScreen READ notesScreen CONSTANT)
    Q_PROPERTY(QString reportsScreen READ reportsScreen CONSTANT)
    Q_PROPERTY(QString ticketsScreen READ ticketsScreen CONSTANT)

  public:
    explicit Routes(QObject *parent = nullptr);

    // opener(context, options, callback) answers what the opened thing gives
    // (a sheet, a page, a component); a second add under a name replaces it.
    Q_INVOKABLE void add(const QString& name, const QJSValue& opener);
    // Calls the opener registered under name and gives its answer; an opener
    // that throws throws on to the caller. An unknown name writes one debug
    // line and gives null.
    Q_INVOKABLE QJSValue open(const QString& name, const QJSValue& context = QJSValue(),
                              const QJSValue& options = QJSValue(),
                              const QJSValue& callback = QJSValue());
    [[nodiscard]] Q_INVOKABLE bool has(const QString& name) const;

    [[nodiscard]] QString taskForm() const { return QString::fromLatin1(RouteNames::taskForm); }
    [[nodiscard]] QString timerStart() const { return QString::fromLatin1(RouteNames::timerStart); }
    [[nodiscard]] QString timerStop() const { return QString::fromLatin1(RouteNames::timerStop); }
    [[nodiscard]] QString manualTime() const { return QString::fromLatin1(RouteNames::manualTime); }
    [[nodiscard]] QString incomeForm() const { return QString::fromLatin1(RouteNames::incomeForm); }
    [[nodiscard]] QString incomeRemove() const {
        return QString::fromLatin1(RouteNames::incomeRemove);
    }
    [[nodiscard]] QString invoiceForm() const {
        return QString::fromLatin1(RouteNames::invoiceForm);
    }
    [[nodiscard]] QString projectDetail() const {
        return QString::fromLatin1(RouteNames::projectDetail);
    }
    [[nodiscard]] QString clientForm() const { return QString::fromLatin1(RouteNames::clientForm); }
    [[nodiscard]] QString ledgerEntryForm() const {
        return QString::fromLatin1(RouteNames::ledgerEntryForm);
    }
    [[nodiscard]] QString ledgerTab() const { return QString::fromLatin1(RouteNames::ledgerTab); }
    [[nodiscard]] QString appLockSettings() const {
        return QString::fromLatin1(RouteNames::appLockSettings);
    }
    [[nodiscard]] QString calendarScreen() const {
        return QString::fromLatin1(RouteNames::calendarScreen);
    }
    [[nodiscard]] QString clientsScreen() const {
        return QString::fromLatin1(RouteNames::clientsScreen);
    }
    [[nodiscard]] QString notesScreen() const {
        return QString::fromLatin1(RouteNames::notesScreen);
    }
    [[nodiscard]] QString reportsScreen() const {
        return QString::fromLatin1(RouteNames::reportsScreen);
    }
    [[nodiscard]] QString ticketsScreen() const {
        return QString::fromLatin1(RouteNames::ticketsScreen);
    }

  private:
    QHash<QString, QJSValue> m_openers;
};
