#pragma once

#include <QObject>
#include <QSignalSpy>
#include <QString>

// What a screen's or sheet's object reported through its failed(key) and
// done(key) signals: the keys its view would show as toasts.
class ReportSpy {
  public:
    explicit ReportSpy(QObject *source)
        : m_failed(source, SIGNAL(failed(QString))), m_done(source, SIGNAL(done(QString))) {}

    // The last failure's key, empty when none was reported.
    [[nodiscard]] QString failure() const { return lastOf(m_failed); }
    // The last success's key, empty when none was reported.
    [[nodiscard]] QString success() const { return lastOf(m_done); }
    [[nodiscard]] int failures() const { return int(m_failed.size()); }
    [[nodiscard]] int successes() const { return int(m_done.size()); }
    void clear() {
        m_failed.clear();
        m_done.clear();
    }

  private:
    static QString lastOf(const QSignalSpy& spy) {
        return spy.isEmpty() ? QString() : spy.last().at(0).toString();
    }
    QSignalSpy m_failed;
    QSignalSpy m_done;
};
