#pragma once

#include "core/models/row_list_model.h"
#include "features/ledger/ledger_figures.h"

#include <QDateTime>

// The ledger's flattened list: a group header, then the group's tiles, for
// every group. The tab's entry tiles and the rules sheet's rule tiles share
// it; each row says which it is in "rowType".
class LedgerRowModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the ledger tab or the rules sheet")

  public:
    enum Role {
        RowTypeRole = Qt::UserRole + 1,
        UuidRole,
        IconRole,
        IconFamilyRole,
        TitleRole,
        CountTextRole,
        TotalTextRole,
        ToneRole,
        ChangeTextRole,
        FirstRole,
        SubtitleRole,
        ChipTextRole,
        ChipToneRole,
        InstalmentTextRole,
        AmountTextRole,
        PaidRole,
        ExtraTextRole,
    };
    // Colour roles of a text; the view maps them to the theme's colours.
    enum Tone { Default = 0, Positive, Warning, Attention, Muted };
    Q_ENUM(Tone)

    explicit LedgerRowModel(QObject *parent = nullptr);

    [[nodiscard]] static Row headerRow(LedgerKind kind, LedgerCategory category, int count,
                                       qint64 total, bool first, std::optional<qint64> previous);
    [[nodiscard]] static Row entryRow(const LedgerEntry& entry,
                                      const std::vector<LedgerRule>& rules, const QDateTime& now);
    [[nodiscard]] static Row ruleRow(const LedgerRule& rule, const QDateTime& now);
    // The instalment note of an entry, "Instalment 3 of 12 · 9 months left",
    // or empty when its rule is gone or has no end.
    [[nodiscard]] static QString instalmentLine(const LedgerRule& rule, const QDateTime& at);
};
