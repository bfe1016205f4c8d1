#pragma once

#include "core/models/row_list_model.h"

#include <QtQml/qqmlregistration.h>

// The selected day's rows: the worked time, then its tasks, projects,
// milestones and invoices, keyed by kind and uuid.
class DayPanelModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the calendar screen")

  public:
    enum Role {
        // "worked", "task", "project", "milestone" or "invoice".
        KindRole = Qt::UserRole + 1,
        UuidRole,
        TitleRole,
        SubtitleRole,
        // The project a project's or milestone's row opens.
        ProjectUuidRole,
    };

    explicit DayPanelModel(QObject *parent = nullptr)
        : RowListModel({{KindRole, "kind"},
                        {UuidRole, "uuid"},
                        {TitleRole, "title"},
                        {SubtitleRole, "subtitle"},
                        {ProjectUuidRole, "projectUuid"}},
                       parent) {}
};
