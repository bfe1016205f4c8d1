/*
 * Builds ledger test data from Persian-calendar dates. An entry is filled in memory first, and the
 * storing variant builds on that one, adding a new uuid and a save through the ledger repository.
 */
#pragma once

#include "core/models/models.h"
#include "core/repos/repos.h"
#include "core/utils/jalali.h"

#include <QDateTime>

#include <optional>

// The local moment of a Persian-calendar day, at hour o'clock.
[[nodiscard]] inline QDateTime jalali(int y, int m, int d, int hour = 0) {
    // Hours run from 0 to 23. With 24 the QTime is invalid and QDateTime falls back to midnight of
    // the same day, not the next.
    return QDateTime(Jalali::toGregorian(y, m, d), QTime(hour, 0));
}

// A ledger entry, not saved.
[[nodiscard]] inline LedgerEntry ledgerEntry(QString uuid, LedgerKind kind, LedgerCategory category,
                                             qint64 amount, const QDateTime& date, bool paid = true,
                                             std::optional<QString> rule = std::nullopt,
                                             const QString& title = {}) {
    LedgerEntry e;
    e.uuid = std::move(uuid);
    e.kind = kind;
    e.category = category;
    e.title = title;
    e.amount = amount;
    e.date = date;
    e.paid = paid;
    e.ruleUuid = std::move(rule);
    return e;
}

// A ledger entry with a fresh uuid, saved to the store.
inline LedgerEntry storedLedgerEntry(LedgerKind kind, LedgerCategory category, qint64 amount,
                                     const QDateTime& date, bool paid = true,
                                     std::optional<QString> rule = std::nullopt,
                                     const QString& title = {}) {
    // The uuid is made on each call, so two calls with equal arguments store two separate entries.
    LedgerEntry e =
        ledgerEntry(newUuid(), kind, category, amount, date, paid, std::move(rule), title);
    ledgerEntriesRepoProvider().save(e);
    return e;
}
