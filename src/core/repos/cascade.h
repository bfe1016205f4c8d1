#pragma once

#include "core/models/models.h"
#include "core/repos/repos.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

// What deleting a client or project would take with it, for the confirmation.
struct DeleteImpact {
    std::vector<Project> projects;
    std::vector<TaskItem> tasks;
    int milestones = 0;
    int changes = 0;
    int notes = 0;

    // Attachments of the tasks that go.
    [[nodiscard]] int fileCount() const;
    [[nodiscard]] bool isEmpty() const {
        return projects.empty() && tasks.empty() && milestones == 0 && changes == 0 && notes == 0;
    }
};

// What a cascade removed, as it was just before, kept for undo.
struct DeletedBundle {
    std::vector<Client> clients;
    std::vector<Project> projects;
    std::vector<TaskItem> tasks;
    std::vector<Milestone> milestones;
    std::vector<ScopeChange> changes;
    std::vector<NoteItem> notes;

    // Saves everything again (new stamps, dirty), clients first. A failed
    // save ends it; what was saved before stays.
    QCoro::Task<void> restore() const;
};

[[nodiscard]] DeleteImpact clientDeleteImpact(const QString& clientUuid);
// The project counts itself among the projects that go.
[[nodiscard]] DeleteImpact projectDeleteImpact(const QString& projectUuid);

// Records that only point at what is deleted (time entries, invoices,
// payments, expenses, ledger) are kept as they are. The hook set with
// setBeforeProjectGoes runs first for every project that goes.
QCoro::Task<DeletedBundle> deleteClientCascade(QString clientUuid);
QCoro::Task<DeletedBundle> deleteProjectCascade(QString projectUuid);
QCoro::Task<DeletedBundle> deleteTaskCascade(QString taskUuid);

// What must end before a project's records go (start-up discards a timer on
// it there); null runs nothing.
using BeforeProjectGoes = std::function<QCoro::Task<void>(QString projectUuid)>;
void setBeforeProjectGoes(BeforeProjectGoes hook);
