#pragma once

#include "core/models/row_list_model.h"
#include "core/repos/project_templates.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QString>

#include <vector>

// "Fixed · 1,200,000 tomans · 3 revisions": a template in one line.
[[nodiscard]] QString projectTemplateSummary(const ProjectTemplate& item);

// The saved templates by name (code-unit order, so capitals come first),
// each with its summary, following the repository: a deletion or an undo
// shows at once as the one row that went or came back.
class ProjectTemplatesModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT

  public:
    enum Role { UuidRole = Qt::UserRole + 1, NameRole, SummaryRole };

    explicit ProjectTemplatesModel(QObject *parent = nullptr);
    ~ProjectTemplatesModel() override;

    struct Entry {
        QString uuid;
        QString name;
        QString summary;
        bool operator==(const Entry&) const = default;
    };
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    // The entries for these templates, sorted, summaries made.
    [[nodiscard]] static std::vector<Entry> entriesFor(const std::vector<ProjectTemplate>& items);

  private:
    void refresh();

    std::vector<Entry> m_entries;
    QMetaObject::Connection m_watch;
};
