#pragma once

#include "core/l10n/localization.h"
#include "core/models/list_revision.h"
#include "core/models/models.h"
#include "core/repos/repos.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

// What the finance sheets and the invoice page share: their option lists,
// their colours and how a picked value crosses the QML boundary.
namespace FinanceForm {

inline const QColor kIncomeColor{0x1D, 0xB9, 0x54};
inline const QColor kRemainingColor{0xF5, 0x9E, 0x0B};

// {value, label} maps: "tasks.no_project" (null), then every project by title.
[[nodiscard]] QVariantList projectOptions(const std::vector<Project>& projects);
// "finance.no_invoice" (null), then every invoice by number, whatever its status.
[[nodiscard]] QVariantList invoiceOptions(const std::vector<Invoice>& invoices);
// "projects.no_client" (null), then every client by name.
[[nodiscard]] QVariantList clientOptions(const std::vector<Client>& clients);

// A sheet's options of one list, made again only when the list or the
// language changed: a list a repository handed out never changes while its
// address and revision stand, so a sheet opened again over the same records
// takes the options it made last time (shared, not copied). Any other list is
// made each time.
class KeptOptions {
  public:
    template <class T>
    [[nodiscard]] const QVariantList& of(const std::vector<T>& list,
                                         QVariantList (*make)(const std::vector<T>&)) {
        const quint64 revision = ListRevision::of(&list);
        const QString language = localizationProvider().language();
        if (revision == 0 || &list != m_list || revision != m_revision || language != m_language) {
            m_options = make(list);
            m_list = revision != 0 ? &list : nullptr;
            m_revision = revision;
            m_language = language;
        }
        return m_options;
    }

  private:
    const void *m_list = nullptr;
    quint64 m_revision = 0;
    QString m_language;
    QVariantList m_options;
};

// A picker's value: null for none, else the uuid.
[[nodiscard]] QVariant uuidValue(const std::optional<QString>& uuid);
// A picked date, or none.
[[nodiscard]] std::optional<QDateTime> dateFrom(const QVariant& value);

// The uuid when a record with it is in the list, else none.
template <class T>
[[nodiscard]] std::optional<QString> keepIfListed(const std::vector<T>& list,
                                                  const std::optional<QString>& uuid) {
    if (!uuid || uuid->isEmpty() || !findByUuid(list, uuid)) return std::nullopt;
    return uuid;
}

// Amount then a blank and "common.toman".
[[nodiscard]] QString moneyText(qint64 amount);
// "+" or "−" (U+2212) directly before the grouped absolute amount, then the unit.
[[nodiscard]] QString signedMoneyText(qint64 amount);

// A card's line of parts joined by " · ". When a part is written in the other
// direction (a Latin name under fa, a Persian one under en), the line starts
// with the interface's direction mark and each dot stands between two: the
// name would otherwise turn the line's direction and tear a date's day from
// its month.
[[nodiscard]] QString dottedLine(const QStringList& parts);

}  // namespace FinanceForm
