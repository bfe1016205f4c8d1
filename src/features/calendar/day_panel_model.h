#pragma once

#include "core/models/row_list_model.h"

#include <QtQml/qqmlregistration.h>

// The selected day's rows: the worked time, then its tasks, projects,
// milestones and invoices, keyed by kind and uuid. A row that opens
// something names it: the route and the options the row hands it.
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
        // The route a tap opens, empty where the row opens nothing itself
        // (the worked time, and a task, whose card opens it).
        TargetRole,
        TargetOptionsRole,
    };

    explicit DayPanelModel(QObject *parent = nullptr)
        : RowListModel({{KindRole, "kind"},
                        {UuidRole, "uuid"},
                        {TitleRole, "title"},
                        {SubtitleRole, "subtitle"},
                        {TargetRole, "target"},
                        {TargetOptionsRole, "targetOptions"}},
                       parent) {}
};
