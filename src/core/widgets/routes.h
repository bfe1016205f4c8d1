#pragma once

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

  private:
    QHash<QString, QJSValue> m_openers;
};
