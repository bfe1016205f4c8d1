#pragma once

#include "core/models/models.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class FakeHttpTransport;

// A small account with a record of every kind the screens show: two clients,
// a fixed, an hourly and a retainer project (milestones and a scope change on
// the first), tasks of every status (one with a checklist, one with an image
// and one with a PDF), a running timer, time entries, invoices of every status
// with their payments, a transfer pair between two invoices, incomes,
// expenses, ledger entries and rules, and notes. The same records in every
// language; the words they hold are the language's own (fa or en).
struct SeededAccount {
    // Saves every record into the open store (and starts the timer) and
    // returns what it saved. Dates lie around now.
    static SeededAccount seed(const QString& language, const QDateTime& now);
    // Answers as the account's server would: the attachments' files and one
    // support ticket (kTicket) with its thread, whose first message carries
    // an image (kTicketImage).
    void serve(FakeHttpTransport& server) const;
    static constexpr qint64 kTicket = 9;
    static constexpr qint64 kTicketImage = 31;

    QList<Client> clients;
    QList<Project> projects;  // fixed, hourly, retainer
    QList<Milestone> milestones;
    QList<ScopeChange> scopeChanges;
    QList<TaskItem> tasks;  // todo, doing, blocked, done
    QList<TimeEntry> timeEntries;
    QList<Invoice> invoices;        // one of every status, in declaration order
    QList<PaymentRecord> payments;  // invoice payments, the transfer pair, then incomes
    QList<Expense> expenses;
    QList<LedgerEntry> ledgerEntries;
    QList<LedgerRule> ledgerRules;
    QList<NoteItem> notes;

    // The task the timer runs on, the attachments' files.
    [[nodiscard]] const TaskItem& timedTask() const { return tasks.at(1); }
    [[nodiscard]] static QByteArray imageBytes();
    [[nodiscard]] static QByteArray pdfBytes();
};
