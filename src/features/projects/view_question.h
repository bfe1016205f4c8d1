#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// A yes/no question a controller puts to its view: the view opens its dialog
// on asked() and calls answer(). Deciding stays in C++; the dialog is QML.
class ViewQuestion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a controller")

  public:
    using QObject::QObject;

    // destructive: the view asks with its delete wording. False when the
    // question's owner went away first.
    QCoro::Task<bool> ask(QString message, bool destructive = false);
    Q_INVOKABLE void answer(bool yes);
    // The options of the view's confirm dialog for a question asked so: the
    // delete button for a destructive one.
    Q_INVOKABLE [[nodiscard]] QVariantMap dialogOptions(bool destructive) const;
    [[nodiscard]] bool pending() const { return m_pending; }

  signals:
    void asked(const QString& message, bool destructive);
    void answered();

  private:
    std::optional<bool> m_answer;
    bool m_pending = false;
};
