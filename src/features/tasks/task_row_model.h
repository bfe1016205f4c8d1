#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QString>

#include <vector>

// The rows of one task list of the tasks screen: a task per row, with the
// key of its section, that section's title and, on the first row of a titled
// section only, the header drawn above it. The header is a role of the row,
// so a task moving between sections changes the header of the rows it
// leaves and joins through dataChanged, never through a reused header item.
// The card reads the record itself by uuid; the title role is there so a
// rename reaches the row as a dataChanged.
class TaskRowModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tasks screen")

  public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        SectionRole,
        SectionTitleRole,
        SectionHeaderRole,
        TitleRole
    };

    struct Row {
        QString uuid;
        QString section;
        QString sectionTitle;
        // sectionTitle on the row that opens its section, empty below it.
        QString sectionHeader;
        QString title;
    };

    explicit TaskRowModel(QObject *parent = nullptr)
        : RowListModel({{UuidRole, "uuid"},
                        {SectionRole, "section"},
                        {SectionTitleRole, "sectionTitle"},
                        {SectionHeaderRole, "sectionHeader"},
                        {TitleRole, "title"}},
                       parent) {}

    // A uuid kept twice (in two sections) is told apart by its section.
    void reset(const std::vector<Row>& rows) { RowListModel::reset(rows, toRow); }
    void update(const std::vector<Row>& rows) { RowListModel::update(rows, toRow); }
    // The same over lines made by lineOf (and kept by the caller).
    void resetLines(QList<RowListModel::Row> lines) { RowListModel::reset(std::move(lines)); }
    void updateLines(QList<RowListModel::Row> lines) { RowListModel::update(std::move(lines)); }
    [[nodiscard]] static RowListModel::Row lineOf(const Row& row) { return toRow(row); }

    [[nodiscard]] QString uuidAt(int row) const {
        return value(row, QStringLiteral("uuid")).toString();
    }
    [[nodiscard]] QString sectionAt(int row) const {
        return value(row, QStringLiteral("section")).toString();
    }
    [[nodiscard]] QString sectionTitleAt(int row) const {
        return value(row, QStringLiteral("sectionTitle")).toString();
    }
    [[nodiscard]] QString sectionHeaderAt(int row) const {
        return value(row, QStringLiteral("sectionHeader")).toString();
    }

  private:
    static RowListModel::Row toRow(const Row& row) {
        return {row.section + u'/' + row.uuid,
                {row.uuid, row.section, row.sectionTitle, row.sectionHeader, row.title}};
    }
};
