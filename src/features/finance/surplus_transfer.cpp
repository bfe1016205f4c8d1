/*
 * Lists the invoices that can take a surplus, lets one be picked, and moves the amount afterwards.
 * The load call computes the targets, hands them to the list model and emits loaded; choose then
 * turns a row into an invoice uuid. The transfer call takes that uuid and looks both invoices up
 * afresh. The model keeps its subtitles in a vector parallel to the targets and refreshes them
 * when the clients or the language change.
 */
#include "features/finance/surplus_transfer.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/shared/finance_form_common.h"
#include "core/utils/formats.h"

#include <QDebug>
#include <QQmlEngine>

#include <stdexcept>

SurplusTargetModel::SurplusTargetModel(QObject *parent) : QAbstractListModel(parent) {
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &SurplusTargetModel::refreshSubtitles);
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &SurplusTargetModel::refreshSubtitles);
}

void SurplusTargetModel::setTargets(std::vector<Settlement::Target> targets) {
    beginResetModel();
    m_targets = std::move(targets);
    // Row i of m_subtitles belongs to row i of m_targets. Both are filled before endResetModel,
    // because views read the rows again as soon as the reset ends.
    m_subtitles.clear();
    for (const auto& target : m_targets) m_subtitles.push_back(subtitleOf(target.invoice));
    endResetModel();
}

QString SurplusTargetModel::subtitleOf(const Invoice& invoice) const {
    QStringList parts;
    // The client's current name wins; the name stored on the invoice stands in when the client is
    // not found. With neither, the subtitle is the date alone.
    if (const auto client = clientsRepoProvider().byUuid(invoice.clientUuid)) {
        parts.append(client->name);
    } else if (!invoice.clientName.isEmpty()) {
        parts.append(invoice.clientName);
    }
    parts.append(Formats::date(invoice.issueDate));
    return FinanceForm::dottedLine(parts);
}

void SurplusTargetModel::refreshSubtitles() {
    for (std::size_t row = 0; row < m_targets.size(); ++row) {
        QString subtitle = subtitleOf(m_targets[row].invoice);
        // Unchanged rows send no signal, so one renamed client updates only the rows that show it.
        if (subtitle == m_subtitles[row]) continue;
        m_subtitles[row] = std::move(subtitle);
        const QModelIndex at = index(int(row));
        emit dataChanged(at, at, {SubtitleRole});
    }
}

int SurplusTargetModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_targets.size());
}

QVariant SurplusTargetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_targets.size())) return {};
    const auto& target = m_targets[std::size_t(index.row())];
    switch (role) {
        case UuidRole:
            return target.invoice.uuid;
        case NumberRole:
            return target.invoice.number;
        case SubtitleRole:
            return m_subtitles[std::size_t(index.row())];
        case RemainingRole:
            return Formats::money(target.remaining);
        default:
            return {};
    }
}

QHash<int, QByteArray> SurplusTargetModel::roleNames() const {
    return {{UuidRole, "uuid"},
            {NumberRole, "number"},
            {SubtitleRole, "subtitle"},
            {RemainingRole, "remainingText"}};
}

SurplusTransferChoice::SurplusTransferChoice(QObject *parent) : QObject(parent) {}

void SurplusTransferChoice::load(const QString& sourceUuid, qint64 surplus) {
    const auto invoices = invoicesRepoProvider().list();
    const auto payments = paymentRecordsRepoProvider().list();
    const auto source = findByUuid(*invoices, sourceUuid);
    m_headerText = Localization::text(
        "finance.transfer_surplus_on",
        {{QStringLiteral("invoice"), source ? Formats::bidiSafe(source->number) : QString()}});
    m_surplusText = Formats::money(surplus) + u' ' + Localization::text("common.toman");
    m_targets.setTargets(Settlement::surplusTargets(*invoices, *payments, sourceUuid, surplus));
    // A new load allows one choice again. The signal comes last, since the header, the surplus
    // text and hasTargets are all read again on it.
    m_chosen = false;
    emit loaded();
}

QString SurplusTransferChoice::choose(int row) {
    // A row out of range returns empty without using up the choice.
    if (m_chosen || row < 0 || row >= m_targets.rowCount()) return {};
    m_chosen = true;
    return m_targets.targets()[std::size_t(row)].invoice.uuid;
}

SurplusTransfer *SurplusTransfer::create(QQmlEngine *, QJSEngine *) {
    static SurplusTransfer *self = new SurplusTransfer;
    // Without C++ ownership the engine could delete the object and leave the static pointer
    // dangling.
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

bool SurplusTransfer::transfer(const QString& sourceUuid, const QString& targetUuid,
                               qint64 surplus) {
    try {
        // The throws here land in the catch below, so a refused amount, a missing invoice and an
        // exception from the settlement all end as false.
        if (surplus <= 0) throw std::invalid_argument("no surplus to move");
        auto& invoices = invoicesRepoProvider();
        const auto source = invoices.byUuid(sourceUuid);
        const auto target = invoices.byUuid(targetUuid);
        if (!source || !target) throw std::runtime_error("an invoice of the transfer is gone");
        return Settlement::transfer(paymentRecordsRepoProvider(), invoices, surplus, *source,
                                    *target);
    } catch (const std::exception& e) {
        qDebug().noquote() << "transfer failed:" << e.what();
        return false;
    }
}

QString SurplusTransfer::outcomeText(bool done) const {
    return Localization::text(done ? "finance.transfer_done" : "finance.transfer_failed");
}

#include "moc_surplus_transfer.cpp"
