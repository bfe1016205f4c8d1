/*
 * Lets a coroutine wait for a yes or no from the view. ask emits the question and suspends until
 * answer stores the reply and emits answered.
 */
#include "features/projects/view_question.h"

#include "core/l10n/localization.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<bool> ViewQuestion::ask(QString message, bool destructive) {
    QPointer<ViewQuestion> self(this);
    m_answer.reset();
    m_pending = true;
    emit asked(message, destructive);
    // A view (or a test) may answer before the signal returns.
    if (self && !m_answer) co_await qCoro(this, &ViewQuestion::answered);
    if (!self) co_return false;
    m_pending = false;
    const bool yes = m_answer.value_or(false);
    m_answer.reset();
    co_return yes;
}

void ViewQuestion::answer(bool yes) {
    // An answer with no question open is dropped, so it cannot settle a later one.
    if (!m_pending) return;
    m_answer = yes;
    emit answered();
}

QVariantMap ViewQuestion::dialogOptions(bool destructive) const {
    if (!destructive) return {};
    return {{QStringLiteral("actionLabel"), Localization::text("common.delete")},
            {QStringLiteral("destructive"), true}};
}

#include "moc_view_question.cpp"
