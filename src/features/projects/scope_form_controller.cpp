/*
 * Holds the fields of a scope change as text and turns them into a record on save. load fills them
 * through the setters, so the view is notified just as for typed input. The day setter filters
 * what is typed but keeps a separator, which refusal then rejects, and save parses the texts into
 * numbers. The status is not editable here.
 */
#include "features/projects/scope_form_controller.h"

#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/int_input_formatter.h"
#include "core/widgets/money_input_formatter.h"

ScopeFormController::ScopeFormController(QObject *parent)
    : ProjectPartFormController("scope change save", parent) {}

void ScopeFormController::load(const QString& uuid) {
    const auto c = scopeChangesRepoProvider().byUuid(uuid);
    if (!c) return;
    setProjectUuid(c->projectUuid);
    setName(c->title);
    setDescription(c->description);
    setExtraCost(MoneyInputFormatter::initialFor(c->extraCost));
    // Zero days show as an empty field, and daysOf reads an empty field back as 0, so an untouched
    // value survives a save.
    setExtraDays(c->extraDays >= 1 ? QString::number(c->extraDays) : QString());
}

void ScopeFormController::setDescription(const QString& value) {
    updateProperty(m_description, value, this, &ScopeFormController::descriptionChanged);
}

void ScopeFormController::setExtraCost(const QString& value) {
    updateProperty(m_extraCost, value, this, &ScopeFormController::extraCostChanged);
}

void ScopeFormController::setExtraDays(const QString& value) {
    // A separator stays, for save to refuse: "1.5" days is not 15. In the
    // interface's digits, as the cost beside it.
    const QString kept = Formats::faDigitsIfFa(IntInputFormatter::kept(value, kMaxDayDigits, true));
    // The field shows what is kept, so it must hear of a refused key too.
    if (kept != value && m_extraDays == kept) {
        // updateProperty notifies only of a change, and here the stored text stays the same. With
        // 1234 held and 12345 typed, the extra digit is refused and the view must be told to show
        // 1234 again.
        emit extraDaysChanged();
        return;
    }
    updateProperty(m_extraDays, kept, this, &ScopeFormController::extraDaysChanged);
}

// The base class's objections come first, and one key is returned at a time; nullptr means no
// objection.
const char *ScopeFormController::refusal() const {
    if (const char *own = ProjectPartFormController::refusal()) return own;
    // Nor "1500.5" tomans as 15,005.
    return IntInputFormatter::hasSeparator(m_extraDays) ||
                   MoneyInputFormatter::holdsFraction(m_extraCost)
               ? "common.whole_number_only"
               : nullptr;
}

qint64 ScopeFormController::daysOf(const QString& text) {
    bool ok = false;
    const qint64 days = Digits::latinDigits(text.trimmed()).toLongLong(&ok);
    // Text that does not parse, a number too large for qint64 and a negative one all give 0: " 7 "
    // gives 7, "-3" gives 0.
    return ok && days > 0 ? days : 0;
}

bool ScopeFormController::save() {
    return saveWith([this] {
        auto& repo = scopeChangesRepoProvider();
        ScopeChange base;
        if (isNew()) {
            base.uuid = newUuid();
            base.projectUuid = projectUuid();
            base.status = ScopeStatus::proposed;
            base.createdAt = DeviceClock::now();
        } else {
            const auto current = repo.byUuid(existing());
            // A change deleted while the sheet was open is reported as gone, not written back.
            if (!current) return Written::Gone;
            // Starting from the record as stored now keeps what the form does not edit, such as
            // the status and createdAt.
            base = *current;
        }
        repo.save(base.copyWith({.title = name().trimmed(),
                                 .description = m_description.trimmed(),
                                 .extraCost = MoneyInputFormatter::parse(m_extraCost),
                                 .extraDays = daysOf(m_extraDays)}));
        return Written::Saved;
    });
}

#include "moc_scope_form_controller.cpp"
