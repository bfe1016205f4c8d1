#pragma once

#include "core/models/models.h"
#include "core/pdf/pdf_kit.h"
#include "core/utils/date_ranges.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Everything the dossier of one project shows, read once from the
// repositories when the export starts; each list in its document order.
struct DossierData {
    Project project;
    std::optional<Client> client;
    std::optional<UserProfile> user;
    std::vector<Milestone> milestones;
    std::vector<TaskItem> tasks;
    std::vector<ScopeChange> changes;
    std::vector<TimeEntry> entries;
    std::vector<Invoice> invoices;
    std::vector<PaymentRecord> payments;
    // Every invoice, for the labels of transfer records.
    std::vector<Invoice> allInvoices;
    QDateTime now;
    DateRange month;

    [[nodiscard]] static DossierData gather(const Project& project);
};

struct DossierTable {
    QString title;
    QString emptyText;
    QStringList headers;
    QList<QStringList> rows;
    QMap<int, PdfColumnWidth> widths;
};

// The dossier's finished texts, ready for the kit.
struct DossierTexts {
    QString fileName;
    QString title;
    QStringList headerLines;
    QList<PdfPair> cards;
    QString description;
    QList<PdfPair> terms;
    QString scope;
    QList<DossierTable> tables;
    QList<PdfPair> summary;
    QString emphasis;
    QString signatureNote;
    QList<PdfPair> parties;
};

// Composes every text and the file name of a dossier; no repository, no
// clock and no kit: the data says it all.
class DossierBuilder {
  public:
    [[nodiscard]] static DossierTexts build(const DossierData& data, bool fa);
    [[nodiscard]] static QList<PdfBlock> blocks(const PdfKit& kit, const DossierTexts& texts);
};

// Builds the project's dossier and hands it to the save panel. One export
// at a time in the whole app: another call while one runs does nothing.
// Progress and failure show on the toolkit's snack bar.
QCoro::Task<void> exportProjectDossier(QPointer<QObject> view, Project project);

namespace ProjectDossier {
[[nodiscard]] bool exporting();
}
