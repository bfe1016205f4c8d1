#pragma once

#include "core/models/models.h"
#include "core/shared/record_tile_state.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <vector>

// What an income tile shows, made once per record and list state. The
// tile's colour goes to the title only when tinted.
struct IncomeTileTexts : TileTexts {
    bool titleTinted = false;
    QString iconName;
    bool transfer = false;

    bool operator==(const IncomeTileTexts&) const = default;
};
[[nodiscard]] IncomeTileTexts incomeTileTexts(const PaymentRecord& record,
                                              const std::vector<Invoice>& invoices,
                                              const std::vector<Project>& projects);

// One income tile's texts, following the record, its project's title and,
// for a transfer record, the invoice numbers.
class IncomeTileState : public RecordTileState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool titleTinted READ titleTinted NOTIFY textsChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY textsChanged)
    Q_PROPERTY(bool transfer READ transfer NOTIFY textsChanged)

  public:
    explicit IncomeTileState(QObject *parent = nullptr);

    [[nodiscard]] bool titleTinted() const { return m_texts.titleTinted; }
    [[nodiscard]] QString iconName() const { return m_texts.iconName; }
    [[nodiscard]] bool transfer() const { return m_texts.transfer; }

  protected:
    [[nodiscard]] const TileTexts& texts() const override { return m_texts; }
    bool remake(const QString& uuid) override;

  private:
    IncomeTileTexts m_texts;
};
