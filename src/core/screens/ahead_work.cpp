#include "core/screens/ahead_work.h"

#include "core/utils/logging.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickWindow>

#include <algorithm>
#include <exception>

AheadWork& AheadWork::instance() {
    // Lives as long as the app (made again for the next one, as tests do).
    static QPointer<AheadWork> work;
    if (!work) work = new AheadWork(QCoreApplication::instance());
    return *work;
}

AheadWork::AheadWork(QObject *parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AheadWork::runSlice);
}

void AheadWork::post(QObject *owner, Step step) {
    if (!owner || !step) return;
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                 [owner](const Job& job) { return job.owner == owner; });
    if (it != m_jobs.end())
        it->step = std::move(step);
    else
        m_jobs.push_back({owner, std::move(step)});
    if (!m_timer.isActive()) schedule();
}

void AheadWork::cancel(const QObject *owner) {
    std::erase_if(m_jobs, [owner](const Job& job) { return !job.owner || job.owner == owner; });
    if (m_jobs.empty()) schedule();
}

bool AheadWork::pending(const QObject *owner) const {
    return std::any_of(m_jobs.begin(), m_jobs.end(),
                       [owner](const Job& job) { return job.owner == owner; });
}

void AheadWork::follow(QQuickWindow *window) {
    if (window && window == m_window) return;
    if (m_window) disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    m_holdForFirstFrame = window != nullptr;
    m_frameTurn = false;
    m_sinceFrame.invalidate();
    if (!window) {
        schedule();
        return;
    }
    m_timer.stop();
    // A scroll under way before any work is queued holds it too.
    watchInput();
    // The threaded render loop tells of a frame from its own thread.
    connect(window, &QQuickWindow::frameSwapped, this, &AheadWork::frameDrawn,
            Qt::QueuedConnection);
}

void AheadWork::frameDrawn() {
    m_sinceFrame.start();
    m_holdForFirstFrame = false;
    m_frameTurn = true;
    if (!m_jobs.empty()) m_timer.start(0);
}

bool AheadWork::runStep(Job& job, const QDeadlineTimer& deadline) {
    // Nothing escapes into the event loop: a failing step is dropped.
    try {
        return job.step(deadline);
    } catch (const std::exception& e) {
        qCDebug(lcUi) << "work ahead failed:" << e.what();
    } catch (...) {
        qCDebug(lcUi) << "work ahead failed";
    }
    return false;
}

void AheadWork::finish() {
    m_timer.stop();
    while (!m_jobs.empty()) {
        Job job = m_jobs.front();
        const bool more = job.owner && runStep(job, QDeadlineTimer(QDeadlineTimer::Forever));
        // The step may have queued other work or cancelled its own.
        const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                     [&job](const Job& j) { return j.owner == job.owner; });
        if (it != m_jobs.end() && !more) m_jobs.erase(it);
    }
    schedule();
}

bool AheadWork::ready() const {
    if (m_holdForFirstFrame && m_window) return false;
    if (m_sinceInput.isValid() && m_sinceInput.elapsed() < kInputQuietMs) return false;
    return m_frameTurn || !m_sinceFrame.isValid() || m_sinceFrame.elapsed() >= kFrameGapMs;
}

void AheadWork::schedule() {
    if (m_jobs.empty()) {
        m_timer.stop();
        return;
    }
    watchInput();
    // Until the first frame, frameDrawn starts the first slice.
    if (m_holdForFirstFrame && m_window) return;
    if (m_sinceInput.isValid() && m_sinceInput.elapsed() < kInputQuietMs) {
        m_timer.start(int(kInputQuietMs - m_sinceInput.elapsed()));
    } else if (!m_frameTurn && m_sinceFrame.isValid() && m_sinceFrame.elapsed() < kFrameGapMs) {
        // Frames keep coming: the next one starts a slice, or the gap after the last.
        m_timer.start(int(kFrameGapMs - m_sinceFrame.elapsed()));
    } else {
        m_timer.start(0);
    }
}

void AheadWork::runSlice() {
    if (!ready()) {
        schedule();
        return;
    }
    m_frameTurn = false;
    QElapsedTimer spent;
    spent.start();
    const QDeadlineTimer deadline(kSliceMs, Qt::PreciseTimer);
    while (!m_jobs.empty() && !deadline.hasExpired()) {
        Job job = m_jobs.front();
        const bool more = job.owner && runStep(job, deadline);
        const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                     [&job](const Job& j) { return j.owner == job.owner; });
        if (it == m_jobs.end()) continue;
        if (!more) {
            m_jobs.erase(it);
        } else if (m_jobs.size() > 1) {
            // Each owner in turn.
            std::rotate(it, it + 1, m_jobs.end());
        }
    }
    m_longestSliceUs = std::max(m_longestSliceUs, spent.nsecsElapsed() / 1000);
    schedule();
}

void AheadWork::watchInput() {
    // Once for good: it only notes the time of a few kinds of event.
    if (m_watchingInput || !QCoreApplication::instance()) return;
    m_watchingInput = true;
    QCoreApplication::instance()->installEventFilter(this);
}

bool AheadWork::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
            m_sinceInput.start();
            break;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton) m_sinceInput.start();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_ahead_work.cpp"
