#pragma once

#include "core/export/csv_kit.h"
#include "core/export/export_format.h"
#include "core/models/models.h"
#include "core/pdf/pdf_document.h"
#include "features/tasks/task_filter.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class PdfKit;

// Which of the listed tasks the export keeps.
enum class DoneChoice { all, open, done };

[[nodiscard]] QString doneChoiceLabel(DoneChoice choice);

// One exported task in the PDF.
struct TaskPdfEntry {
    QString heading;
    QString meta;
    QString note;
    QString checklist;
    bool operator==(const TaskPdfEntry&) const = default;
};

// The listed tasks as a PDF report or one CSV table: the selection and its
// order, the header lines, one entry or row per task. Reads the projects,
// clients and time entries as they are when it is made.
class TaskExporter {
  public:
    TaskExporter(std::vector<TaskItem> listed, DoneChoice choice, TaskFilter filter);

    // done: by finish, newest first; open: the open-task order; all: the
    // open ones in that order, then the done ones as listed.
    [[nodiscard]] static std::vector<TaskItem> select(const std::vector<TaskItem>& listed,
                                                      DoneChoice choice);
    // "کارها" under fa, else "tasks".
    [[nodiscard]] static QString baseName();

    [[nodiscard]] const std::vector<TaskItem>& selected() const { return m_selected; }
    [[nodiscard]] QString title() const;
    // The filter's period, client and project and the choice; then the count.
    [[nodiscard]] QStringList subLines() const;
    [[nodiscard]] QList<TaskPdfEntry> entries() const;
    [[nodiscard]] CsvSection csvSection() const;
    [[nodiscard]] PdfDocument pdf(const PdfKit& kit) const;
    // The document's flow: the header, then per task its heading, meta line
    // and the captioned note and checklist.
    [[nodiscard]] QList<PdfBlock> body(const PdfKit& kit) const;

    [[nodiscard]] static QString checklistText(const QList<ChecklistItem>& checklist);

  private:
    [[nodiscard]] QString projectTitle(const std::optional<QString>& uuid) const;
    [[nodiscard]] QString clientNameOfProject(const std::optional<QString>& uuid) const;

    std::vector<TaskItem> m_selected;
    DoneChoice m_choice;
    TaskFilter m_filter;
    QHash<QString, Project> m_projects;
    QHash<QString, QString> m_clients;
    QHash<QString, qint64> m_tracked;
};

// What an export leaves for the screen to say: the CSV's "saved" or "failed"
// translation key, none when the save was cancelled or for a PDF (the
// toolkit's snack bar speaks for it).
struct TaskExportOutcome {
    const char *key = nullptr;
    bool failed = false;
};

// The export itself: CSV through the save panel, PDF through the kit with
// the building and failed messages in the toolkit's snack bar. Never throws.
QCoro::Task<TaskExportOutcome> exportTasks(std::vector<TaskItem> listed, DoneChoice choice,
                                           ExportFormat format);
