#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSignalSpy>
#include <QString>

#include <optional>

// What a screen's or sheet's object reported through its failed(key) and
// done(key) signals: the keys its view would show as toasts. An object
// without done(key) only ever fails.
class ReportSpy {
  public:
    explicit ReportSpy(QObject *source) : m_failed(source, SIGNAL(failed(QString))) {
        if (source->metaObject()->indexOfSignal("done(QString)") >= 0)
            m_done.emplace(source, SIGNAL(done(QString)));
    }

    // The last failure's key, empty when none was reported.
    [[nodiscard]] QString failure() const { return lastOf(&m_failed); }
    // The last success's key, empty when none was reported.
    [[nodiscard]] QString success() const { return lastOf(m_done ? &*m_done : nullptr); }
    [[nodiscard]] int failures() const { return int(m_failed.size()); }
    [[nodiscard]] int successes() const { return m_done ? int(m_done->size()) : 0; }

  private:
    static QString lastOf(const QSignalSpy *spy) {
        return !spy || spy->isEmpty() ? QString() : spy->last().at(0).toString();
    }
    QSignalSpy m_failed;
    std::optional<QSignalSpy> m_done;
};
