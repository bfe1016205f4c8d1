/*
 * Turns a project's terms into a reusable template and carries templates to and from their JSON
 * map. toMap writes the fields under snake_case keys and the Reader specialization reads the same
 * keys back, so a key renamed or added on one side must change on the other too. fromMap reads a
 * decoded tree through that Reader, while the instantiation at the end serves callers that read a
 * template from its stored text.
 */
#include "core/repos/project_templates.h"

#include "core/models/record_json.h"
#include "core/utils/device_clock.h"

using namespace RecordJson;

ProjectTemplate ProjectTemplate::fromProject(const Project& project, const QString& name,
                                             const QString& uuid) {
    // Designated initializers must follow the order in which the struct declares its fields. A
    // field left out here would silently take the struct's default instead of the project's value.
    return {.uuid = uuid,
            .name = name,
            .description = project.description,
            .budgetType = project.budgetType,
            .budgetAmount = project.budgetAmount,
            .hourlyRate = project.hourlyRate,
            .monthlyFee = project.monthlyFee,
            .scope = project.scope,
            .revisionsIncluded = project.revisionsIncluded,
            .extraRevisionFee = project.extraRevisionFee,
            .prepaymentPercent = project.prepaymentPercent,
            .createdAt = DeviceClock::now().toLocalTime()};
}

Json ProjectTemplate::toMap() const {
    return {{"uuid", value(uuid)},
            {"name", value(name)},
            {"description", value(description)},
            {"budget_type", value(budgetType)},
            {"budget_amount", budgetAmount},
            {"hourly_rate", hourlyRate},
            {"monthly_fee", monthlyFee},
            {"scope", value(scope)},
            {"revisions_included", revisionsIncluded},
            {"extra_revision_fee", extraRevisionFee},
            {"prepayment_percent", prepaymentPercent},
            {"created_at", instantValue(createdAt)}};
}

// Must stand before fromMap, whose use of Reader<ProjectTemplate> would otherwise instantiate the
// general template.
template <>
struct RecordJson::Reader<ProjectTemplate> {
    template <class Map>
    static ProjectTemplate read(const Map& map) {
        requireObject(map, "project template");
        // The 2 and 30 passed below equal the struct's own defaults for these fields, so change
        // them together.
        return {.uuid = RecordJson::uuid(map),
                .name = text(map, "name"),
                .description = text(map, "description"),
                .budgetType = enumeration<BudgetType>(map, "budget_type"),
                .budgetAmount = integer(map, "budget_amount"),
                .hourlyRate = integer(map, "hourly_rate"),
                .monthlyFee = integer(map, "monthly_fee"),
                .scope = text(map, "scope"),
                .revisionsIncluded = integer(map, "revisions_included", 2),
                .extraRevisionFee = integer(map, "extra_revision_fee"),
                .prepaymentPercent = integer(map, "prepayment_percent", 30),
                .createdAt = instant(map, "created_at")};
    }
};

ProjectTemplate ProjectTemplate::fromMap(const Json& map) {
    return Reader<ProjectTemplate>::read(map);
}

template StoredReading readStored(std::string_view, std::optional<ProjectTemplate>&);
