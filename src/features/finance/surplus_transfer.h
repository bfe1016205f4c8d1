#pragma once

#include "core/accounts/settlement.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include <vector>

class QQmlEngine;
class QJSEngine;

// The invoices a surplus can go to, as read when the sheet opened. Only the
// client names follow the client list.
class SurplusTargetModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the surplus sheet")

  public:
    enum Role { UuidRole = Qt::UserRole + 1, NumberRole, SubtitleRole, RemainingRole };

    explicit SurplusTargetModel(QObject *parent = nullptr);

    void setTargets(std::vector<Settlement::Target> targets);
    [[nodiscard]] const std::vector<Settlement::Target>& targets() const { return m_targets; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  private:
    [[nodiscard]] QString subtitleOf(const Invoice& invoice) const;
    void refreshSubtitles();

    std::vector<Settlement::Target> m_targets;
    std::vector<QString> m_subtitles;
};

// One surplus sheet: its header, its targets and the one choice it allows.
// It writes nothing: SurplusTransfer moves the surplus once the sheet closed.
class SurplusTransferChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString headerText READ headerText NOTIFY loaded)
    Q_PROPERTY(QString surplusText READ surplusText NOTIFY loaded)
    Q_PROPERTY(bool hasTargets READ hasTargets NOTIFY loaded)
    Q_PROPERTY(SurplusTargetModel *targets READ targets CONSTANT)

  public:
    explicit SurplusTransferChoice(QObject *parent = nullptr);

    // Reads the invoice and payment lists once.
    Q_INVOKABLE void load(const QString& sourceUuid, qint64 surplus);
    // The chosen target's uuid; empty for a second tap, which is lost.
    Q_INVOKABLE QString choose(int row);

    [[nodiscard]] QString headerText() const { return m_headerText; }
    [[nodiscard]] QString surplusText() const { return m_surplusText; }
    [[nodiscard]] bool hasTargets() const { return m_targets.rowCount() > 0; }
    [[nodiscard]] SurplusTargetModel *targets() { return &m_targets; }

  signals:
    void loaded();

  private:
    SurplusTargetModel m_targets;
    QString m_headerText;
    QString m_surplusText;
    bool m_chosen = false;
};

// What the sheet's tap starts once the sheet has closed.
class SurplusTransfer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static SurplusTransfer *create(QQmlEngine *, QJSEngine *);

    // Moves the whole surplus from source to target over the app's
    // repositories; false when either invoice is gone or a write failed.
    // Never throws: the failure ends as one debug line.
    Q_INVOKABLE bool transfer(const QString& sourceUuid, const QString& targetUuid, qint64 surplus);
    // The toast text for the outcome.
    Q_INVOKABLE [[nodiscard]] QString outcomeText(bool done) const;
};
