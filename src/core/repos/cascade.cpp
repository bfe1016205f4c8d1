/*
 * Works out what deleting a client or project takes along, carries the deletion out, and puts the
 * records back on undo. The impact functions only read the repos. The project and client cascades
 * await the hook, copy a project's records into a bundle, then remove them; restore() saves such a
 * bundle again. Cascades and restore() end by invalidating the storage usage, because attachments
 * move with their tasks.
 */
#include "core/repos/cascade.h"

#include "core/attachments/storage_usage.h"

#include <QSet>

namespace {

void invalidateStorage() {
    // Attachments go and come back with their tasks.
    invalidateStorageUsage();
}

// Returns copies, so the bundle keeps the records after the repo has removed them.
template <class T>
std::vector<T> ofProject(const std::vector<T>& items, const QString& projectUuid) {
    std::vector<T> out;
    for (const T& item : items) {
        if (item.projectUuid == projectUuid) out.push_back(item);
    }
    return out;
}

DeleteImpact forProjects(std::vector<Project> projects) {
    DeleteImpact impact;
    QSet<QString> uuids;
    // The uuids are collected before projects is moved into the impact at the end. With an empty
    // set nothing matches and all counts stay 0.
    for (const Project& project : projects) uuids.insert(project.uuid);
    for (const TaskItem& task : tasksRepoProvider().items()) {
        if (task.projectUuid && uuids.contains(*task.projectUuid)) impact.tasks.push_back(task);
    }
    // Each match adds a bool, so 1 or 0.
    for (const Milestone& m : milestonesRepoProvider().items())
        impact.milestones += uuids.contains(m.projectUuid);
    for (const ScopeChange& c : scopeChangesRepoProvider().items())
        impact.changes += uuids.contains(c.projectUuid);
    for (const NoteItem& n : notesRepoProvider().items()) {
        // The optional is tested before it is dereferenced; a note without a project never counts.
        impact.notes += n.projectUuid && uuids.contains(*n.projectUuid);
    }
    impact.projects = std::move(projects);
    return impact;
}

// The result is a separate list, so deleteClientCascade() can remove projects while looping over
// it.
std::vector<Project> projectsOfClient(const QString& clientUuid) {
    std::vector<Project> out;
    for (const Project& project : projectsRepoProvider().items()) {
        if (project.clientUuid == clientUuid) out.push_back(project);
    }
    return out;
}

// Gathers everything before the first removal, because afterwards the repos are no longer a source
// for the bundle. The hook is left to the callers, which must await it first.
QCoro::Task<DeletedBundle> deleteProjectWith(QString projectUuid) {
    const auto project = projectsRepoProvider().byUuid(projectUuid);
    DeletedBundle bundle;
    for (const TaskItem& task : tasksRepoProvider().items()) {
        if (task.projectUuid == projectUuid) bundle.tasks.push_back(task);
    }
    bundle.milestones = ofProject(milestonesRepoProvider().items(), projectUuid);
    bundle.changes = ofProject(scopeChangesRepoProvider().items(), projectUuid);
    for (const NoteItem& note : notesRepoProvider().items()) {
        if (note.projectUuid == projectUuid) bundle.notes.push_back(note);
    }
    // Dependent records go before their project, the reverse of the order in which restore() saves
    // them.
    for (const auto& task : bundle.tasks) tasksRepoProvider().remove(task.uuid);
    for (const auto& milestone : bundle.milestones) milestonesRepoProvider().remove(milestone.uuid);
    for (const auto& change : bundle.changes) scopeChangesRepoProvider().remove(change.uuid);
    for (const auto& note : bundle.notes) notesRepoProvider().remove(note.uuid);
    // Already gone elsewhere is no failure: the tombstone is written all the same.
    projectsRepoProvider().remove(projectUuid);
    // For an unknown uuid the bundle has no project, yet it still holds any records that pointed
    // at it.
    if (project) bundle.projects.push_back(*project);
    co_return bundle;
}

BeforeProjectGoes& beforeProjectGoesHook() {
    static BeforeProjectGoes hook;
    return hook;
}

QCoro::Task<void> beforeProjectGoes(QString projectUuid) {
    const BeforeProjectGoes& hook = beforeProjectGoesHook();
    // An empty std::function would throw when called.
    if (!hook) co_return;
    QCoro::Task<void> step = hook(projectUuid);
    co_await std::move(step);
}

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

int DeleteImpact::fileCount() const {
    int files = 0;
    for (const TaskItem& task : tasks) files += int(task.attachments.size());
    return files;
}

// Parents are saved before the records that point at them. Nothing is awaited, but co_return makes
// this a coroutine, so an exception from save() reaches whoever awaits the task.
QCoro::Task<void> DeletedBundle::restore() const {
    for (const auto& r : clients) clientsRepoProvider().save(r);
    for (const auto& r : projects) projectsRepoProvider().save(r);
    for (const auto& r : tasks) tasksRepoProvider().save(r);
    for (const auto& r : milestones) milestonesRepoProvider().save(r);
    for (const auto& r : changes) scopeChangesRepoProvider().save(r);
    for (const auto& r : notes) notesRepoProvider().save(r);
    invalidateStorage();
    co_return;
}

void setBeforeProjectGoes(BeforeProjectGoes hook) {
    beforeProjectGoesHook() = std::move(hook);
}

// The client itself is not counted, so a client without projects gives an impact whose isEmpty()
// is true.
DeleteImpact clientDeleteImpact(const QString& clientUuid) {
    return forProjects(projectsOfClient(clientUuid));
}

DeleteImpact projectDeleteImpact(const QString& projectUuid) {
    std::vector<Project> projects;
    // An unknown uuid leaves the list empty, and the impact with it.
    if (const auto project = projectsRepoProvider().byUuid(projectUuid))
        projects.push_back(*project);
    return forProjects(std::move(projects));
}

QCoro::Task<DeletedBundle> deleteProjectCascade(QString projectUuid) {
    // Runs before the records are copied, so changes the hook makes to them are in the bundle. If
    // it throws, nothing has been removed yet.
    co_await beforeProjectGoes(projectUuid);
    DeletedBundle bundle = co_await deleteProjectWith(projectUuid);
    invalidateStorage();
    co_return bundle;
}

QCoro::Task<DeletedBundle> deleteClientCascade(QString clientUuid) {
    const auto client = clientsRepoProvider().byUuid(clientUuid);
    DeletedBundle bundle;
    // One project at a time, hook first, with the parts merged: projects with 3 and 1 tasks leave
    // 4 in bundle.tasks.
    for (const Project& project : projectsOfClient(clientUuid)) {
        co_await beforeProjectGoes(project.uuid);
        const DeletedBundle part = co_await deleteProjectWith(project.uuid);
        append(bundle.projects, part.projects);
        append(bundle.tasks, part.tasks);
        append(bundle.milestones, part.milestones);
        append(bundle.changes, part.changes);
        append(bundle.notes, part.notes);
    }
    // The client goes last, once none of the listed projects is left to point at it.
    clientsRepoProvider().remove(clientUuid);
    invalidateStorage();
    if (client) bundle.clients.push_back(*client);
    co_return bundle;
}

// No hook runs here, since the project stays. An unknown uuid is still passed to remove(), and the
// bundle comes back empty.
QCoro::Task<DeletedBundle> deleteTaskCascade(QString taskUuid) {
    const auto task = tasksRepoProvider().byUuid(taskUuid);
    tasksRepoProvider().remove(taskUuid);
    invalidateStorage();
    DeletedBundle bundle;
    if (task) bundle.tasks.push_back(*task);
    co_return bundle;
}
