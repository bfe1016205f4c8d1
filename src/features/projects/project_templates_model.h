#pragma once

#include "core/repos/project_templates.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QMetaObject>
#include <QString>

#include <vector>

// "Fixed · 1,200,000 tomans · 3 revisions": a template in one line.
[[nodiscard]] QString projectTemplateSummary(const ProjectTemplate& item);

// The saved templates by name (code-unit order, so capitals come first),
// each with its summary, following the repository: a deletion or an undo
// shows at once as the one row that went or came back.
class ProjectTemplatesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    enum Role { UuidRole = Qt::UserRole + 1, NameRole, SummaryRole };

    explicit ProjectTemplatesModel(QObject *parent = nullptr);
    ~ProjectTemplatesModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    struct Row {
        QString uuid;
        QString name;
        QString summary;
        bool operator==(const Row&) const = default;
    };
    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }
    // The rows for these templates, sorted, summaries made.
    [[nodiscard]] static std::vector<Row> rowsFor(const std::vector<ProjectTemplate>& items);

  signals:
    void countChanged();

  private:
    void refresh();

    std::vector<Row> m_rows;
    QMetaObject::Connection m_watch;
};
