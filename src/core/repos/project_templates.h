#pragma once

#include "core/models/models.h"

// Reusable project terms: a new project can start from one.
struct ProjectTemplate {
    static constexpr const char *kCollection = "project_templates";

    QString uuid;
    QString name;
    QString description;
    BudgetType budgetType = BudgetType::fixed;
    qint64 budgetAmount = 0;
    qint64 hourlyRate = 0;
    qint64 monthlyFee = 0;
    QString scope;
    // Defaults differ from a project's (0 and 0): a fresh template suggests terms.
    qint64 revisionsIncluded = 2;
    qint64 extraRevisionFee = 0;
    qint64 prepaymentPercent = 30;
    QDateTime createdAt;

    // The project's terms under a new name and uuid, created now.
    static ProjectTemplate fromProject(const Project& project, const QString& name,
                                       const QString& uuid);

    [[nodiscard]] Json toMap() const;
    static ProjectTemplate fromMap(const Json& map);
    bool operator==(const ProjectTemplate&) const = default;
};
