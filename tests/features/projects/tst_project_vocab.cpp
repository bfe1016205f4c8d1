/*
 * Checks the words and colours of statuses, budget types and milestones, then the picker that
 * changes a stored project's status. The vocabulary tests compare the enum functions and their
 * by-name twins in ProjectVocab with translation keys and fixed colours. The picker tests store
 * one project, open a controller on it by uuid, call choose() and read the raw record back from
 * LocalStore, so they see what was written and not just what the controller says. The project has
 * to be stored before setProjectUuid(), and each data row runs inside its own FormEnv.
 */
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/repos/repos.h"
#include "features/projects/project_status_form_controller.h"
#include "support/form_env.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_project_vocab {

namespace {

// One uuid serves all the tests here; storedProject(), stored() and the picker meet through it.
const QString kProject = uuidOf(1);

// Saves through the repository as the app would, then takes the dirty mark off. Without that step
// the fixture's own save would count as waiting, and a test could not tell it from a write made by
// the picker.
Project storedProject(ProjectStatus status) {
    Project p;
    p.uuid = kProject;
    p.title = QStringLiteral("Shop redesign");
    p.status = status;
    p.budgetAmount = 900000;
    p.revisionsIncluded = 3;
    projectsRepoProvider().save(p);
    // As if it had been synced: nothing waits, so a later write shows.
    const auto stored = LocalStore::record(QStringLiteral("projects"), kProject);
    // The uuid goes in with the updatedMs read back after the save, so the mark names the version
    // just written.
    LocalStore::markClean(QStringLiteral("projects"), {{kProject, stored->updatedMs}});
    return p;
}

// Returns a copy, so a record taken before an action keeps its old values for comparison. The
// lookup is dereferenced unchecked: a record must exist under kProject, which still holds after a
// removal because the record stays with its deleted flag set.
StoredRecord stored() {
    return *LocalStore::record(QStringLiteral("projects"), kProject);
}

// Keeps the order in which the payload yields its keys, so comparing two results also compares
// that order.
QStringList keysOf(const Json& map) {
    QStringList keys;
    for (const auto& [key, value] : map.items()) keys.append(QString::fromStdString(key));
    return keys;
}

}  // namespace

class TestProjectVocab : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, ahead of the data functions, some of which already ask for translated labels
    // while they build their rows.
    void initTestCase() { localizationProvider().init(); }
    void init() { m_env = std::make_unique<FormEnv>(); }
    void cleanup() { m_env.reset(); }

    // The statuses are written as plain numbers, which pins the enum's values too: moving lead
    // away from 0 or canceled away from 5 fails here.
    void statusesHaveTheirKeysAndColours_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("colour");
        QTest::newRow("lead") << 0 << "projects.status_lead"
                              << "#8b5cf6";
        QTest::newRow("active") << 1 << "projects.status_active"
                                << "#1db954";
        QTest::newRow("paused") << 2 << "projects.status_paused"
                                << "#64748b";
        QTest::newRow("review") << 3 << "projects.status_review"
                                << "#f59e0b";
        QTest::newRow("done") << 4 << "projects.status_done"
                              << "#3b82f6";
        QTest::newRow("canceled") << 5 << "projects.status_canceled"
                                  << "#c2410c";
    }
    void statusesHaveTheirKeysAndColours() {
        QFETCH(int, status);
        QFETCH(QString, key);
        QFETCH(QString, colour);
        const auto value = static_cast<ProjectStatus>(status);
        QCOMPARE(projectStatusLabel(value), localizationProvider().t(key));
        // name() gives #rrggbb and drops the alpha, so the opacity needs the separate check that
        // follows.
        QCOMPARE(projectStatusColor(value).name(), colour);
        QCOMPARE(projectStatusColor(value).alpha(), 255);
        // The by-name twins take the enum's name as text and must give the same answer as the enum
        // functions.
        QCOMPARE(ProjectVocab::projectStatusLabel(enumName(value)), projectStatusLabel(value));
        QCOMPARE(ProjectVocab::projectStatusColor(enumName(value)), projectStatusColor(value));
    }

    // Labels are computed while the rows are built, before init() runs for a row, and the key is
    // translated later inside the test. Both moments need the same language for the comparison to
    // hold.
    void budgetTypesAndMilestonesHaveTheirKeys_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("colour");
        QTest::newRow("fixed") << budgetTypeLabel(BudgetType::fixed) << "projects.budget_fixed"
                               << "";
        QTest::newRow("hourly") << budgetTypeLabel(BudgetType::hourly) << "projects.budget_hourly"
                                << "";
        QTest::newRow("retainer") << ProjectVocab::budgetTypeLabel(QStringLiteral("retainer"))
                                  << "projects.budget_retainer"
                                  << "";
        QTest::newRow("pending") << milestoneStatusLabel(MilestoneStatus::pending)
                                 << "milestones.status_pending"
                                 << milestoneStatusColor(MilestoneStatus::pending).name();
        // The status name is inProgress but its translation key ends in in_progress, so the key
        // cannot be made by joining prefix and name here.
        QTest::newRow("inProgress")
            << ProjectVocab::milestoneStatusLabel(QStringLiteral("inProgress"))
            << "milestones.status_in_progress"
            << ProjectVocab::milestoneStatusColor(QStringLiteral("inProgress")).name();
        QTest::newRow("delivered")
            << milestoneStatusLabel(MilestoneStatus::delivered) << "milestones.status_delivered"
            << milestoneStatusColor(MilestoneStatus::delivered).name();
        QTest::newRow("approved") << milestoneStatusLabel(MilestoneStatus::approved)
                                  << "milestones.status_approved"
                                  << milestoneStatusColor(MilestoneStatus::approved).name();
        QTest::newRow("paid") << milestoneStatusLabel(MilestoneStatus::paid)
                              << "milestones.status_paid"
                              << milestoneStatusColor(MilestoneStatus::paid).name();
    }
    void budgetTypesAndMilestonesHaveTheirKeys() {
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QString, colour);
        QCOMPARE(label, localizationProvider().t(key));
        // Looked up by the row's tag, so the tags of the milestone rows double as keys. A renamed
        // tag would find an empty string and fail. Budget types have no colour and pass an empty
        // one, which skips the check.
        const QHash<QString, QString> milestoneColours{{"pending", "#64748b"},
                                                       {"inProgress", "#3b82f6"},
                                                       {"delivered", "#f59e0b"},
                                                       {"approved", "#8b5cf6"},
                                                       {"paid", "#1db954"}};
        if (!colour.isEmpty())
            QCOMPARE(colour, milestoneColours.value(QString::fromLatin1(QTest::currentDataTag())));
    }

    void pickerListsSixRowsInOrderUnderEveryLanguage_data() {
        QTest::addColumn<QString>("language");
        for (const char *language : {"fa", "en", "tr", "fr"}) QTest::newRow(language) << language;
    }
    void pickerListsSixRowsInOrderUnderEveryLanguage() {
        QFETCH(QString, language);
        localizationProvider().setLanguage(language);
        // review is the fourth entry of the expected keys, index 3, which is why row 3 has to be
        // the current one below.
        storedProject(ProjectStatus::review);
        ProjectStatusFormController picker;
        picker.setProjectUuid(kProject);
        auto *rows = picker.rows();
        // Checks the model's general contract on construction and on later signals. It is declared
        // after the picker and so is destroyed before the rows it watches.
        QAbstractItemModelTester tester(rows);
        QCOMPARE(rows->rowCount(), 6);
        const QStringList keys{"lead", "active", "paused", "review", "done", "canceled"};
        QSet<QString> labels;
        for (int row = 0; row < 6; ++row) {
            const QModelIndex at = rows->index(row);
            QCOMPARE(at.data(ProjectStatusRows::StatusRole).toString(), keys[row]);
            const QString key = QStringLiteral("projects.status_") + keys[row];
            // Asked for by language, because the label comparison alone would also hold if both
            // sides fell back to the same text.
            QVERIFY(localizationProvider().hasKey(language, key));
            QCOMPARE(at.data(ProjectStatusRows::LabelRole).toString(),
                     localizationProvider().t(key));
            labels.insert(at.data(ProjectStatusRows::LabelRole).toString());
            QCOMPARE(at.data(ProjectStatusRows::CurrentRole).toBool(), row == 3);
        }
        // A set drops duplicates, so six entries mean that no two statuses share a word in this
        // language.
        QCOMPARE(labels.size(), 6);
    }

    void theOpenedStatusOrADismissalSavesNothing_data() {
        QTest::addColumn<QVariant>("answer");
        // An invalid QVariant and one holding nullptr are different values: the second is valid
        // but null. Both have to count as no answer.
        QTest::newRow("dismissed") << QVariant();
        QTest::newRow("null") << QVariant::fromValue(nullptr);
        QTest::newRow("the checked status") << QVariant(QStringLiteral("active"));
    }
    void theOpenedStatusOrADismissalSavesNothing() {
        QFETCH(QVariant, answer);
        storedProject(ProjectStatus::active);
        // The time stamp, the dirty flag and the number of waiting records are each compared, so a
        // write that left one of them unchanged can still be noticed by another.
        const StoredRecord before = stored();
        const int waiting = LocalStore::syncCounts();
        ProjectStatusFormController picker;
        picker.setProjectUuid(kProject);
        QVERIFY(!picker.choose(answer));
        QCOMPARE(stored().updatedMs, before.updatedMs);
        QVERIFY(!stored().dirty);
        QCOMPARE(LocalStore::syncCounts(), waiting);
    }

    // The picker is opened before the rename. If choose() wrote back a project it had read on
    // opening, the title would return to "Shop redesign"; it has to start from the record as
    // stored at the moment of choosing.
    void anotherStatusChangesOnlyTheStatusOfTheStoredProject() {
        storedProject(ProjectStatus::done);
        ProjectStatusFormController picker;
        picker.setProjectUuid(kProject);
        // A sync renames the project while the sheet is open.
        Project synced = *projectsRepoProvider().byUuid(kProject);
        synced.title = QStringLiteral("Shop redesign 2");
        projectsRepoProvider().save(synced);
        // Taken after the rename, so the status is the one value that may differ from here on.
        const Json before = stored().payload;

        QVERIFY(picker.choose(QVariant(QStringLiteral("lead"))));

        const StoredRecord after = stored();
        QVERIFY(after.dirty);
        // Comes before the loop because the lookups there need each key to be present in the new
        // payload.
        QCOMPARE(keysOf(after.payload), keysOf(before));
        for (const auto& [key, value] : before.items()) {
            if (key == "status")
                QCOMPARE(after.payload[key].get<std::string>(), std::string("lead"));
            else
                QVERIFY2(after.payload[key] == value, key.c_str());
        }
        QCOMPARE(projectsRepoProvider().byUuid(kProject)->title, QStringLiteral("Shop redesign 2"));
    }

    void aProjectDeletedWhileTheSheetIsOpenStaysDeleted() {
        storedProject(ProjectStatus::lead);
        ProjectStatusFormController picker;
        picker.setProjectUuid(kProject);
        projectsRepoProvider().remove(kProject);
        // Attached after the removal, so the one signal counted below comes from choose().
        QSignalSpy failed(&picker, &ProjectStatusFormController::failed);

        QVERIFY(!picker.choose(QVariant(QStringLiteral("canceled"))));

        QVERIFY(stored().deleted);
        QVERIFY(!projectsRepoProvider().byUuid(kProject));
        QCOMPARE(failed.count(), 1);
        // The signal carries a translation key, not a finished sentence.
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.deleted_meanwhile"));
    }

  private:
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestProjectVocab)

}  // namespace tst_project_vocab
#include "tst_project_vocab.moc"
