#pragma once

#include "core/providers/state_handles.h"
#include "core/screens/screen_reporter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>

// The home shell's decisions: its tab, the shortcuts, back requests and the
// work every sign-in or start needs once the first frame is up. One per
// shell: a language switch makes a new shell, which runs the work again.
class HomeShellPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    // Off while the lock shows or a sheet or dialog is open.
    Q_PROPERTY(bool shortcutsEnabled READ shortcutsEnabled NOTIFY shortcutsEnabledChanged)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)
    // The keys of a back request: the platform's own (Alt+Left here) and the
    // Back key.
    Q_PROPERTY(QVariantList backKeys READ backKeys CONSTANT)
    // The shell's own item: the reminder question waits until the page that
    // holds it is the topmost one of the window's navigator.
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    // The shell's captured toast host (SnackHost.captureFor).

  public:
    static constexpr int kReminderQuestionDelayMs = 2000;

    enum class BackAction { Nothing, ToDashboard, AskExit };
    Q_ENUM(BackAction)

    explicit HomeShellPresenter(QObject *parent = nullptr);

    [[nodiscard]] int tab() const;
    void setTab(int tab);
    [[nodiscard]] bool shortcutsEnabled() const;
    [[nodiscard]] bool dialogOpen() const { return m_dialogOpen; }
    [[nodiscard]] static QVariantList backKeys();
    [[nodiscard]] QQuickItem *page() const { return m_page; }
    void setPage(QQuickItem *page);

    // After the first frame: the reminder planning, sync (then the ledger's
    // monthly entries), profile refresh, forgotten-timer reminder; 2 s later the one-time
    // reminder question (questionDue), as soon as nothing covers the shell.
    Q_INVOKABLE void startUpWork();
    // Ctrl/Cmd+K: the tasks tab unless projects or tasks shows, then focus.
    Q_INVOKABLE void focusSearch();
    // Ctrl/Cmd+Shift+T: true when the start-timer sheet should open.
    Q_INVOKABLE bool toggleTimer();
    Q_INVOKABLE BackAction onBack(bool alreadyPopped = false);
    [[nodiscard]] Q_INVOKABLE QString exitMessage() const;
    // The exit question closed; confirmed quits the application.
    Q_INVOKABLE void exitAnswered(bool confirmed);
    // The reminder question closed: true or false is an answer, which marks
    // the question asked; anything else (dismissed) changes nothing, and the
    // next start asks again.
    Q_INVOKABLE void remindersAnswered(const QVariant& answer);
    // Whether the shell's page is the topmost page, with no sheet, dialog
    // or lock over it.
    [[nodiscard]] bool shellUncovered() const;

    void setReminderQuestionDelayForTesting(int ms) { m_questionDelayMs = ms; }
    [[nodiscard]] int quitRequests() const { return m_quitRequests; }
    void setQuitForTesting(bool real) { m_realQuit = real; }

    QCoro::Task<void> syncThenLedger();
    QCoro::Task<void> answerReminders(bool yes);

  signals:
    void tabChanged();
    void shortcutsEnabledChanged();
    void dialogOpenChanged();
    void pageChanged();
    // Show the reminder question now: due, and nothing covers the shell.
    void questionDue();

  private slots:
    // Asks the reminder question once it waits and the shell is uncovered.
    void askWhenUncovered();

  private:
    void setDialogOpen(bool open);
    void watchPages();

    bool m_dialogOpen = false;
    bool m_started = false;
    bool m_shortcutsEnabled = false;
    int m_questionDelayMs = kReminderQuestionDelayMs;
    int m_quitRequests = 0;
    bool m_realQuit = true;
    bool m_questionWaiting = false;
    QPointer<QQuickItem> m_page;
    QList<QMetaObject::Connection> m_pageWatches;
};
