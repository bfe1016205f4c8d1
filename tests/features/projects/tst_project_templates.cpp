/*
 * Covers project templates from making them to using them: naming a project's terms through
 * TemplateNamingFormController, listing them in ProjectTemplatesModel, describing them with
 * projectTemplateSummary and filling a ProjectFormController from one. The naming, list and form
 * tests meet in the templates repository, which they fill directly or through a save and then read
 * back. Time comes from m_now through the device clock, so creation times are exact. The last test
 * deletes a template while a model is alive and restores it through the snack's undo action.
 */
#include "core/l10n/localization.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/delete_with_undo.h"
#include "core/widgets/snack_host.h"
#include "features/projects/project_form_controller.h"
#include "features/projects/project_templates_model.h"
#include "features/projects/template_naming_form_controller.h"
#include "support/form_env.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_project_templates {

namespace {

const QDateTime kMorning(QDate(2026, 3, 1), QTime(9, 0));

// Only the price that suits the type is filled: 1,200,000 for fixed and 5,000,000 a month for a
// retainer. An hourly project gets neither, so its summary shows a rate of 0.
Project project(int n, BudgetType type = BudgetType::fixed) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = QStringLiteral("Project %1").arg(n);
    p.budgetType = type;
    p.budgetAmount = type == BudgetType::fixed ? 1200000 : 0;
    p.monthlyFee = type == BudgetType::retainer ? 5000000 : 0;
    p.revisionsIncluded = 3;
    p.prepaymentPercent = 40;
    p.scope = QStringLiteral("Logo and cards");
    projectsRepoProvider().save(p);
    return p;
}

// The returned copy keeps its uuid, so a test can change its fields and save it again to overwrite
// this record instead of adding a second one.
ProjectTemplate storedTemplate(int n, const QString& name) {
    ProjectTemplate t;
    t.uuid = uuidOf(n);
    t.name = name;
    t.createdAt = kMorning;
    projectTemplatesRepoProvider().save(t);
    return t;
}

QStringList namesOf(const ProjectTemplatesModel& model) {
    QStringList names;
    for (const auto& entry : model.entries()) names.append(entry.name);
    return names;
}

}  // namespace

class TestProjectTemplates : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        m_env = std::make_unique<FormEnv>();
        m_now = kMorning;
        // The lambda reads m_now at each call, so a test moves the time just by assigning it. It
        // captures this, which is why cleanup takes the source away again.
        DeviceClock::setSourceForTesting([this] { return m_now; });
    }
    void cleanup() {
        DeviceClock::setSourceForTesting({});
        m_env.reset();
    }

    void aTakenNameReplacesThatTemplateAndCaseMakesAnother() {
        const Project first = project(1);
        Project second = project(2, BudgetType::retainer);
        TemplateNamingFormController naming;
        naming.setProjectUuid(first.uuid);
        QCOMPARE(naming.name(), first.title);
        naming.setName(QStringLiteral("  Web  "));
        QSignalSpy done(&naming, &TemplateNamingFormController::done);
        // The name is stored trimmed: "  Web  " is saved as "Web", which is what lets the second
        // form's plain "Web" find this template.
        const QString uuid = naming.save();
        QVERIFY(!uuid.isEmpty());
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("projects.template_saved"));

        // An hour passes between the saves, so a creation time of 10:00 shows that replacing a
        // template stamps it anew while its uuid stays the same.
        m_now = kMorning.addSecs(3600);
        TemplateNamingFormController again;
        again.setProjectUuid(second.uuid);
        again.setName(QStringLiteral("Web"));
        QCOMPARE(again.save(), uuid);
        QCOMPARE(projectTemplatesRepoProvider().count(), 1);
        const auto replaced = projectTemplatesRepoProvider().byUuid(uuid);
        QCOMPARE(replaced->createdAt, kMorning.addSecs(3600));
        QCOMPARE(replaced->budgetType, BudgetType::retainer);
        QCOMPARE(replaced->monthlyFee, 5000000);

        TemplateNamingFormController lower;
        lower.setProjectUuid(first.uuid);
        lower.setName(QStringLiteral("web"));
        // Names are matched with case, so "web" does not replace "Web" but gets its own uuid and
        // raises the count to 2.
        QVERIFY(lower.save() != uuid);
        QCOMPARE(projectTemplatesRepoProvider().count(), 2);
    }

    void aBlankNameOrADoubleTapWritesNoSecondTemplate() {
        const Project first = project(1);
        TemplateNamingFormController naming;
        naming.setProjectUuid(first.uuid);
        naming.setName(QStringLiteral("   "));
        QSignalSpy failed(&naming, &TemplateNamingFormController::failed);
        QVERIFY(naming.save().isEmpty());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("validation.name_required"));
        // A refused name must not leave the form busy, because the next save on the same form is
        // expected to work.
        QVERIFY(!naming.busy());

        naming.setName(QStringLiteral("Logo"));
        QSignalSpy saved(&naming, &TemplateNamingFormController::saved);
        naming.save();
        naming.save();
        // The signal count is the telling check. A repeated save under the same name would replace
        // the template, so the repository would hold one record even if the second tap had been
        // carried out.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(projectTemplatesRepoProvider().count(), 1);
    }

    void templatesSortByCodeUnits() {
        storedTemplate(1, QStringLiteral("beta"));
        storedTemplate(2, QStringLiteral("Zed"));
        storedTemplate(3, QStringLiteral("alpha"));
        storedTemplate(4, QStringLiteral("Alpha"));
        ProjectTemplatesModel model;
        // The tester watches the model for as long as it lives and reports broken row or index
        // rules as test failures.
        QAbstractItemModelTester tester(&model);
        // Capitals have lower code units than small letters: A is 65, Z is 90, a is 97 and b is
        // 98. So "Zed" comes before "alpha", which an alphabetical order would not give.
        QCOMPARE(namesOf(model), QStringList({"Alpha", "Zed", "alpha", "beta"}));
    }

    void summariesNameTheTermsOfTheType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("summary");
        QTest::newRow("fixed") << int(BudgetType::fixed)
                               << "Fixed · 1,200,000 tomans · 3 revisions included";
        QTest::newRow("hourly") << int(BudgetType::hourly)
                                << "Hourly · 0 tomans/h · 3 revisions included";
        // A retainer's summary ends after the monthly fee, although the project behind it has 3
        // revisions included.
        QTest::newRow("retainer") << int(BudgetType::retainer) << "Retainer · 5,000,000 tomans";
    }
    void summariesNameTheTermsOfTheType() {
        QFETCH(int, type);
        QFETCH(QString, summary);
        const Project p = project(1, static_cast<BudgetType>(type));
        QCOMPARE(projectTemplateSummary(ProjectTemplate::fromProject(p, "x", uuidOf(9))), summary);
    }

    void summariesCountRevisionsInTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("revisions");
        QTest::addColumn<QString>("count");
        QTest::newRow("en one") << "en" << qint64(1) << "1 revision included";
        QTest::newRow("en none") << "en" << qint64(0) << "0 revisions included";
        QTest::newRow("tr one") << "tr" << qint64(1) << "1 revizyon dahil";
        // French uses the singular for 0, where English uses the plural, so the word form must
        // follow the rules of the language and not a plain test for 1.
        QTest::newRow("fr none") << "fr" << qint64(0) << "0 révision incluse";
        QTest::newRow("fr two") << "fr" << qint64(2) << "2 révisions incluses";
        QTest::newRow("fa") << "fa" << qint64(2) << "۲ اصلاح رایگان";
    }
    void summariesCountRevisionsInTheLanguage() {
        QFETCH(QString, language);
        QFETCH(qint64, revisions);
        QFETCH(QString, count);
        localizationProvider().setLanguage(language);
        Project p = project(1);
        p.revisionsIncluded = revisions;
        const QString summary =
            projectTemplateSummary(ProjectTemplate::fromProject(p, "x", uuidOf(9)));
        // The count is the last part of the summary. For a fixed project the split gives type,
        // amount and revisions, so the other two parts can differ by language without affecting
        // this check.
        QCOMPARE(summary.split(QStringLiteral(" \u00B7 ")).last(), count);
    }

    void applyingFillsTheTermsAndKeepsATypedDescription() {
        ProjectTemplate t = storedTemplate(1, QStringLiteral("Brand"));
        t.description = QStringLiteral("From the template");
        t.budgetType = BudgetType::hourly;
        t.hourlyRate = 450000;
        // The empty scope is deliberate: applying replaces the typed scope even with nothing,
        // whereas a typed description survives the template's own text.
        t.scope = QString();
        t.revisionsIncluded = 1;
        t.prepaymentPercent = 50;
        projectTemplatesRepoProvider().save(t);
        ProjectFormController form;
        form.setTitle(QStringLiteral("Kept"));
        form.setDescription(QStringLiteral("Typed"));
        form.setScope(QStringLiteral("Typed scope"));
        form.setBudgetAmount(QStringLiteral("900,000"));

        QSignalSpy applied(&form, &ProjectFormController::templateApplied);
        // The typed 900,000 is dropped as well, because the template's terms replace the whole set
        // of prices and this one has only an hourly rate.
        form.applyTemplate(t.uuid);

        QCOMPARE(form.title(), QStringLiteral("Kept"));
        QCOMPARE(form.description(), QStringLiteral("Typed"));
        QCOMPARE(form.scope(), QString());
        QCOMPARE(form.revisions(), QStringLiteral("1"));
        QCOMPARE(form.prepayment(), QStringLiteral("50"));
        QCOMPARE(form.budgetTypeIndex(), int(BudgetType::hourly));
        QCOMPARE(form.hourlyRate(), QStringLiteral("450,000"));
        // An amount of 0 leaves its field empty.
        QCOMPARE(form.budgetAmount(), QString());
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.at(0).at(0).toString(),
                 localizationProvider().t(QStringLiteral("projects.template_applied"),
                                          {{QStringLiteral("name"), QStringLiteral("Brand")}}));
    }

    void appliedNumbersUnderFaSaveAsTheyRead() {
        // Under fa the applied numbers are written into the fields in Persian digits. The save has
        // to read that text back, so the stored values must equal the template's.
        localizationProvider().setLanguage(QStringLiteral("fa"));
        ProjectTemplate t = storedTemplate(1, QStringLiteral("قالب"));
        t.revisionsIncluded = 3;
        t.prepaymentPercent = 40;
        t.budgetAmount = 1200000;
        projectTemplatesRepoProvider().save(t);
        ProjectFormController form;
        form.setTitle(QStringLiteral("پروژه"));
        form.applyTemplate(t.uuid);
        QCOMPARE(form.budgetAmount(), Formats::money(1200000));

        QVERIFY(waitForTask(form.saveTask()));

        const Project saved = projectsRepoProvider().items().front();
        QCOMPARE(saved.revisionsIncluded, 3);
        QCOMPARE(saved.prepaymentPercent, 40);
        QCOMPARE(saved.budgetAmount, 1200000);
    }

    void deletingFromTheOpenSheetShowsAtOnceAndUndoBringsItBack() {
        storedTemplate(1, QStringLiteral("A"));
        storedTemplate(2, QStringLiteral("B"));
        storedTemplate(3, QStringLiteral("C"));
        ProjectTemplatesModel model;
        QAbstractItemModelTester tester(&model);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        Cascades::create(nullptr, nullptr)
            ->removeRecord(m_env->page, QStringLiteral("project_templates"), uuidOf(2));
        // The row is gone right after the call, with no event loop run in between, so an open
        // sheet does not show the deleted template while the undo is on offer.
        QCOMPARE(namesOf(model), QStringList({"A", "C"}));
        QCOMPARE(removed.count(), 1);
        // The second argument of rowsRemoved is the first removed row. B sits at row 1 between A
        // and C.
        QCOMPARE(removed.first().at(1).toInt(), 1);

        SnackHost *host = &snackHostProvider();
        QCOMPARE(host->actionLabel(), FormEnv::text("common.undo"));
        host->activateAction(host->toastId());
        QCOMPARE(namesOf(model), QStringList({"A", "B", "C"}));
        QCOMPARE(inserted.count(), 1);
        // Both changes must arrive as single row signals. A reset would give the same names but
        // make an attached view rebuild its whole list.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(model.entries()[1].uuid, uuidOf(2));
    }

  private:
    std::unique_ptr<FormEnv> m_env;
    // The current time as the device clock reports it during a test; init sets it back to
    // kMorning.
    QDateTime m_now;
};

KORVALT_TEST_MAIN(TestProjectTemplates)

}  // namespace tst_project_templates
#include "tst_project_templates.moc"
