#pragma once

#include "core/models/models.h"
#include "features/projects/project_part_rows.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

// Milestones in ascending sort order; equal sorts by uuid, so the order holds
// still across rebuilds.
[[nodiscard]] std::vector<Milestone> sortedMilestones(const QString& projectUuid,
                                                      const std::vector<Milestone>& all);
// The next sort for a new milestone of the project: the largest plus 1, or 0.
[[nodiscard]] qint64 nextMilestoneSort(const QString& projectUuid,
                                       const std::vector<Milestone>& all);

// The milestones tab of a project: its rows, the sum check of a fixed budget,
// the drag order and the one-step advance.
class MilestonesModel : public ProjectPartRows {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(bool showSumCheck READ showSumCheck NOTIFY sumChanged)
    Q_PROPERTY(bool sumOk READ sumOk NOTIFY sumChanged)
    Q_PROPERTY(QString sumText READ sumText NOTIFY sumChanged)

  public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        TitleRole,
        NumberRole,
        StatusRole,
        StatusLabelRole,
        StatusColorRole,
        AmountTextRole,
        DueTextRole,
        CanAdvanceRole,
    };

    explicit MilestonesModel(QObject *parent = nullptr);

    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] bool showSumCheck() const { return m_showSum; }
    [[nodiscard]] bool sumOk() const { return m_sum == m_total; }
    [[nodiscard]] QString sumText() const;
    [[nodiscard]] const std::vector<Milestone>& shown() const { return m_shown; }

    // While dragging: the rows show the card at to; nothing is written.
    Q_INVOKABLE void previewMove(int from, int to);
    // A cancelled drag: the stored order again.
    Q_INVOKABLE void cancelMove();
    // A drop: from is the index before the drag, to the final one. Writes the
    // new sorts 0, 1, 2, ... of only the milestones whose sort changes.
    Q_INVOKABLE void reorder(int from, int to);
    // One status further; becoming paid with an amount offers the income form.
    Q_INVOKABLE void advance(const QString& uuid);
    QCoro::Task<void> advanceTask(QString uuid);

    void rebuild();

  signals:
    void projectUuidChanged();
    void sumChanged();
    // The user asked to record the payment of a milestone just paid.
    void incomeFormRequested(const QString& projectUuid);

  protected:
    std::optional<DeletedBundle> removeRecord(const QString& uuid) override;

  private:
    [[nodiscard]] QList<Row> rowsFor(const std::vector<Milestone>& list) const;

    QString m_projectUuid;
    std::vector<Milestone> m_shown;
    bool m_showSum = false;
    qint64 m_sum = 0;
    qint64 m_total = 0;
    QSet<QString> m_advancing;
};
