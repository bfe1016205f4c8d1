/*
 * Keeps JS functions in a table by name and calls them on request; a name must have gone through
 * add() before open() can find it.
 */
#include "core/widgets/routes.h"

#include <QDebug>
#include <QJSEngine>

Routes::Routes(QObject *parent) : QObject(parent) {}

void Routes::add(const QString& name, const QJSValue& opener) {
    if (!opener.isCallable()) {
        qDebug().noquote() << "routes: no function to open" << name;
        // An opener already held under this name stays in force.
        return;
    }
    m_openers.insert(name, opener);
}

QJSValue Routes::open(const QString& name, const QJSValue& context, const QJSValue& options,
                      const QJSValue& callback) {
    const auto it = m_openers.constFind(name);
    if (it == m_openers.constEnd()) {
        qDebug().noquote() << "routes: nothing registered under" << name;
        return QJSValue(QJSValue::NullValue);
    }
    // Copied out, so that an opener which itself calls add() cannot pull the function from under
    // the running call.
    QJSValue opener = it.value();
    const QJSValue answer = opener.call({context, options, callback});
    // The caller sees the opener's error as if it had called it itself.
    if (answer.isError()) {
        if (QJSEngine *engine = qjsEngine(this)) engine->throwError(answer);
    }
    return answer;
}

bool Routes::has(const QString& name) const {
    return m_openers.contains(name);
}

#include "moc_routes.cpp"
