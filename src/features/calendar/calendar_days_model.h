#pragma once

#include "core/models/row_list_model.h"

#include <QtQml/qqmlregistration.h>

// The month grid's cells: the blanks before day 1, then one per day. Made
// anew (a reset) only when the month changes; a tap or a list change sends
// dataChanged for the cells that differ.
class CalendarDaysModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the calendar screen")

  public:
    enum Role {
        // 0 for a blank cell.
        DayRole = Qt::UserRole + 1,
        DayTextRole,
        // What a screen reader names the cell: the long date.
        LabelRole,
        // The count of things due and whether time was worked.
        DescriptionRole,
        SelectedRole,
        TodayRole,
        // The fill's alpha of the worked colour; 0 for none.
        ShadeRole,
        HasEventsRole,
    };

    explicit CalendarDaysModel(QObject *parent = nullptr)
        : RowListModel({{DayRole, "day"},
                        {DayTextRole, "dayText"},
                        {LabelRole, "label"},
                        {DescriptionRole, "description"},
                        {SelectedRole, "selected"},
                        {TodayRole, "today"},
                        {ShadeRole, "shade"},
                        {HasEventsRole, "hasEvents"}},
                       parent) {}
};
