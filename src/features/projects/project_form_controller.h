#pragma once

#include "core/labels/project_labels.h"
#include "core/models/models.h"
#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct ProjectTemplate;

// The project page's state and its save. Made for a new project (no uuid)
// or for the stored project it then edits; the project as it opened decides
// whether closing it asks about what is still pending.
class ProjectFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY projectUuidChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY titleErrorChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(
        QString budgetAmount READ budgetAmount WRITE setBudgetAmount NOTIFY budgetAmountChanged)
    Q_PROPERTY(QString hourlyRate READ hourlyRate WRITE setHourlyRate NOTIFY hourlyRateChanged)
    Q_PROPERTY(QString monthlyFee READ monthlyFee WRITE setMonthlyFee NOTIFY monthlyFeeChanged)
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString revisions READ revisions WRITE setRevisions NOTIFY revisionsChanged)
    Q_PROPERTY(QString revisionFee READ revisionFee WRITE setRevisionFee NOTIFY revisionFeeChanged)
    Q_PROPERTY(QString prepayment READ prepayment WRITE setPrepayment NOTIFY prepaymentChanged)
    Q_PROPERTY(QString clientUuid READ clientUuid WRITE setClientUuid NOTIFY clientChanged)
    Q_PROPERTY(QVariant clientValue READ clientValue NOTIFY clientChanged)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY clientOptionsChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(ProjectStatusRows *statusRows READ statusRows CONSTANT)
    Q_PROPERTY(
        int budgetType READ budgetTypeIndex WRITE setBudgetTypeIndex NOTIFY budgetTypeChanged)
    Q_PROPERTY(bool retainer READ isRetainer NOTIFY budgetTypeChanged)
    Q_PROPERTY(QStringList budgetLabels READ budgetLabels CONSTANT)
    Q_PROPERTY(QString amountCaption READ amountCaption NOTIFY budgetTypeChanged)
    Q_PROPERTY(QVariant startDate READ startDate WRITE setStartDate NOTIFY datesChanged)
    Q_PROPERTY(QVariant dueDate READ dueDate WRITE setDueDate NOTIFY datesChanged)
    Q_PROPERTY(QString startDateText READ startDateText NOTIFY datesChanged)
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY datesChanged)

  public:
    // Whole-number fields keep at most this many digits: more would not fit.
    static constexpr int kMaxWholeDigits = 3;

    explicit ProjectFormController(QObject *parent = nullptr);

    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    // Fills the form from the stored project; set once, as the page opens.
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] bool isNew() const { return !m_opened; }

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString titleError() const { return m_titleError; }
    [[nodiscard]] QString description() const { return m_description; }
    [[nodiscard]] QString budgetAmount() const { return m_budgetAmount; }
    [[nodiscard]] QString hourlyRate() const { return m_hourlyRate; }
    [[nodiscard]] QString monthlyFee() const { return m_monthlyFee; }
    [[nodiscard]] QString scope() const { return m_scope; }
    [[nodiscard]] QString revisions() const { return m_revisions; }
    [[nodiscard]] QString revisionFee() const { return m_revisionFee; }
    [[nodiscard]] QString prepayment() const { return m_prepayment; }
    void setTitle(const QString& value);
    void setDescription(const QString& value);
    void setBudgetAmount(const QString& value);
    void setHourlyRate(const QString& value);
    void setMonthlyFee(const QString& value);
    void setScope(const QString& value);
    // At most kMaxWholeDigits digits are kept.
    void setRevisions(const QString& value);
    void setRevisionFee(const QString& value);
    void setPrepayment(const QString& value);

    [[nodiscard]] QString clientUuid() const { return m_clientUuid; }
    void setClientUuid(const QString& uuid);
    // The chosen client while it exists, else null ("no client").
    [[nodiscard]] QVariant clientValue() const;
    // "No client", then every client in repository order with its company.
    [[nodiscard]] QVariantList clientOptions() const;
    // The client form's answer: a uuid selects that client, null keeps the choice.
    Q_INVOKABLE void clientCreated(const QVariant& uuid);

    [[nodiscard]] QString status() const { return enumName(m_status); }
    void setStatus(const QString& status);
    [[nodiscard]] ProjectStatusRows *statusRows() const { return m_statusRows; }
    [[nodiscard]] int budgetTypeIndex() const { return int(m_budgetType); }
    void setBudgetTypeIndex(int index);
    [[nodiscard]] bool isRetainer() const { return m_budgetType == BudgetType::retainer; }
    [[nodiscard]] static QStringList budgetLabels();
    // "Budget amount (tomans)": the caption of the chosen type's amount.
    [[nodiscard]] QString amountCaption() const;

    [[nodiscard]] QVariant startDate() const;
    [[nodiscard]] QVariant dueDate() const;
    // A date, or null / undefined for none.
    void setStartDate(const QVariant& date);
    void setDueDate(const QVariant& date);
    [[nodiscard]] QString startDateText() const;
    [[nodiscard]] QString dueDateText() const;

    // Fills the budget terms from the template and says so (templateApplied);
    // a template deleted meanwhile changes nothing.
    Q_INVOKABLE void applyTemplate(const QString& templateUuid);
    void applyTemplate(const ProjectTemplate& item);

    // What is still pending on the project, in the order the question
    // lists it: a timer, open tasks, unpaid invoices.
    [[nodiscard]] QStringList closeItems() const;
    // Whether saving now closes a project that opened as open.
    [[nodiscard]] bool closesOpenProject() const;

    // Checks, asks about what is pending when it closes the project, then
    // writes it; true when it was written (saved() closes the page). Busy
    // for the whole of it, question included; it stays set after a success.
    // A refusal or failure is reported through failed.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();
    // The close question's answer; true only for a confirmation.
    Q_INVOKABLE void answerConfirm(bool confirmed);

    // Reads a whole-number field: blanks trimmed, any script's digits, 0
    // when it is not a number.
    [[nodiscard]] static qint64 wholeNumber(const QString& text);

  signals:
    void projectUuidChanged();
    void titleChanged();
    void titleErrorChanged();
    void descriptionChanged();
    void budgetAmountChanged();
    void hourlyRateChanged();
    void monthlyFeeChanged();
    void scopeChanged();
    void revisionsChanged();
    void revisionFeeChanged();
    void prepaymentChanged();
    void clientChanged();
    void clientOptionsChanged();
    void statusChanged();
    void budgetTypeChanged();
    void datesChanged();
    // Ask this (with confirm) and answer through answerConfirm.
    void confirmRequested(const QString& message);
    void confirmAnswered();
    // The finished text saying which template filled the terms.
    void templateApplied(const QString& message);

  private:
    [[nodiscard]] const char *refusal() const override;
    // The title's own word under it; the other refusals show only the toast.
    void checked(const char *refusal) override;
    // Asks about what is pending, then writes the project.
    [[nodiscard]] QCoro::Task<Written> write();
    void setTitleError(const QString& error);
    [[nodiscard]] QCoro::Task<bool> askToClose(QStringList items);
    [[nodiscard]] Project recordFrom(const Project& base) const;

    QString m_projectUuid;
    std::optional<Project> m_opened;
    QString m_title;
    QString m_titleError;
    QString m_description;
    QString m_budgetAmount;
    QString m_hourlyRate;
    QString m_monthlyFee;
    QString m_scope;
    QString m_revisions = QStringLiteral("2");
    QString m_revisionFee;
    QString m_prepayment = QStringLiteral("30");
    QString m_clientUuid;
    ProjectStatus m_status = ProjectStatus::active;
    ProjectStatusRows *m_statusRows;
    BudgetType m_budgetType = BudgetType::fixed;
    std::optional<QDateTime> m_startDate;
    std::optional<QDateTime> m_dueDate;
    std::optional<bool> m_confirmAnswer;
};
