#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class QQuickWindow;

// Work a screen does before it is asked for, such as the search texts of a
// long list, so that the first search of a session finds them made. It runs
// on the app's thread in slices of a few milliseconds: nothing before the
// window's first frame, nothing while the user scrolls or drags by hand; while
// frames keep coming, one slice after each frame (so a frame never waits on
// more than one slice), otherwise slice after slice until it is done.
class AheadWork : public QObject {
    Q_OBJECT

  public:
    // Does some of the work, stopping soon after the deadline has expired;
    // true while some is left. Called again until it answers false.
    using Step = std::function<bool(const QDeadlineTimer& deadline)>;

    // How long a slice may run.
    static constexpr int kSliceMs = 3;
    // A wheel turn, a drag or a touch holds the work this long.
    static constexpr int kInputQuietMs = 250;
    // A frame closer than this to the last one means frames keep coming.
    static constexpr int kFrameGapMs = 40;

    static AheadWork& instance();

    // Queues the owner's work in place of any it queued before; dropped
    // with the owner.
    void post(QObject *owner, Step step);
    void cancel(const QObject *owner);
    [[nodiscard]] bool pending(const QObject *owner) const;
    [[nodiscard]] bool idle() const { return m_jobs.empty(); }

    // Holds every slice until window has drawn its first frame, then paces
    // the slices by its frames; none: slices follow one another.
    void follow(QQuickWindow *window);

    // Runs every queued step to its end now.
    void finish();

    // The longest slice so far, in microseconds (a benchmark's figure).
    [[nodiscard]] qint64 longestSliceUs() const { return m_longestSliceUs; }
    void resetLongestSlice() { m_longestSliceUs = 0; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit AheadWork(QObject *parent = nullptr);
    struct Job {
        QPointer<QObject> owner;
        Step step;
    };
    void schedule();
    void runSlice();
    void frameDrawn();
    [[nodiscard]] bool ready() const;
    // Runs one step within the deadline; false when it is done or failed.
    static bool runStep(Job& job, const QDeadlineTimer& deadline);
    void watchInput();

    std::vector<Job> m_jobs;
    QTimer m_timer;
    QPointer<QQuickWindow> m_window;
    bool m_holdForFirstFrame = false;
    bool m_watchingInput = false;
    // A frame was just drawn: one slice may follow it.
    bool m_frameTurn = false;
    QElapsedTimer m_sinceFrame;
    QElapsedTimer m_sinceInput;
    qint64 m_longestSliceUs = 0;
};
