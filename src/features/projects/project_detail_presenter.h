#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"
#include "core/screens/screen_reporter.h"
#include "core/widgets/delete_with_undo.h"
#include "features/projects/project_figures.h"
#include "features/projects/view_question.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// Label-and-value lines of a card (the money summary) or chips (the terms):
// keyed by their translation key.
class ProjectLineRows : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the project page")

  public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, ValueRole, ColorRole };
    struct Line {
        QString key;
        QString label;
        QString value;
        // Invalid: the view's own text colour.
        QColor color;
    };

    explicit ProjectLineRows(QObject *parent = nullptr)
        : RowListModel({{KeyRole, "key"},
                        {LabelRole, "label"},
                        {ValueRole, "value"},
                        {ColorRole, "lineColor"}},
                       parent) {}
    void setLines(const QList<Line>& lines);
};

// The project page's overview: the project found by uuid, rebuilt on every
// change of the six lists it reads (projects, clients, tasks, payments, time
// entries, scope changes). Every text is finished here; a signal fires only
// when something shown really changed.
class ProjectDetailPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
    Q_PROPERTY(QString clientName READ clientName NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool showTerms READ showTerms NOTIFY changed)
    Q_PROPERTY(QString scopeText READ scopeText NOTIFY changed)
    Q_PROPERTY(ProjectLineRows *moneyLines READ moneyLines CONSTANT)
    Q_PROPERTY(ProjectLineRows *termChips READ termChips CONSTANT)
    Q_PROPERTY(ViewQuestion *question READ question CONSTANT)

  public:
    explicit ProjectDetailPresenter(QObject *parent = nullptr);

    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);

    [[nodiscard]] bool found() const { return m_project.has_value(); }
    [[nodiscard]] const std::optional<Project>& project() const { return m_project; }
    [[nodiscard]] const ProjectFigures& figures() const { return m_figures; }
    [[nodiscard]] QString title() const { return m_project ? m_project->title : QString(); }
    [[nodiscard]] QString status() const;
    [[nodiscard]] QString statusLabel() const;
    [[nodiscard]] QColor statusColor() const;
    [[nodiscard]] QString dueText() const;
    [[nodiscard]] QString clientName() const { return m_clientName; }
    [[nodiscard]] QString description() const;
    [[nodiscard]] double progress() const { return m_figures.progress(); }
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] bool showTerms() const;
    [[nodiscard]] QString scopeText() const { return m_project ? m_project->scope : QString(); }
    [[nodiscard]] ProjectLineRows *moneyLines() const { return m_moneyLines; }
    [[nodiscard]] ProjectLineRows *termChips() const { return m_termChips; }
    [[nodiscard]] ViewQuestion *question() const { return m_question; }

    // The menu's delete: yes deletes the project with everything that goes
    // with it, hands the view its undo and closes the page. A tap while one
    // runs is ignored.
    Q_INVOKABLE void deleteProject();
    QCoro::Task<bool> deleteTask();
    // The dossier PDF of the project as it is now.
    Q_INVOKABLE void exportDossier();

    // Rebuilds now (the lists' signals do this by themselves).
    void rebuild();

  signals:
    void projectUuidChanged();
    void changed();
    // After a confirmed delete, just before closeRequested: the view offers
    // undo on its toast.
    void deleted(DeletionUndo *undo);
    // After a confirmed delete: the page pops itself.
    void closeRequested();

  private:
    void rebuildLines();

    QString m_projectUuid;
    std::optional<Project> m_project;
    QString m_clientName;
    ProjectFigures m_figures;
    ProjectLineRows *m_moneyLines;
    ProjectLineRows *m_termChips;
    ViewQuestion *m_question;
    bool m_deleting = false;
};
