#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"
#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

namespace InvoiceRules {

// The largest amount a line or a subtotal may reach.
inline constexpr qint64 kMaxAmount = 999'999'999'999'999;
inline constexpr int kMaxQtyDigits = 6;
inline constexpr int kMaxTaxDigits = 3;

// The proposed number: "<year>-" and one more than the highest sequence of
// that year among the invoices, at least 4 digits. Only a rest of 1 to 18
// ASCII digits counts as a sequence.
[[nodiscard]] QString nextNumber(const std::vector<Invoice>& invoices, int jalaliYear);
// The same for the current Jalali year.
[[nodiscard]] QString nextNumber(const std::vector<Invoice>& invoices);

// The price of that much time at an hourly rate, to the nearest toman
// (halves up); none when it does not fit in a record amount.
[[nodiscard]] std::optional<qint64> hourlyPrice(qint64 seconds, qint64 rate);

// The billable seconds of the project not yet invoiced: entries started at
// or after the latest issue date of its other, not voided invoices.
[[nodiscard]] qint64 unbilledSeconds(const QString& projectUuid,
                                     const std::optional<QString>& editedInvoiceUuid,
                                     const std::vector<Invoice>& invoices,
                                     const std::vector<TimeEntry>& entries);

// A typed tax percent: 0 for text that does not read as a number; a number
// too long to be a percent reads as out of range.
[[nodiscard]] qint64 readTax(const QString& text);

// Why an item cannot join the items (a translation key), or none.
[[nodiscard]] const char *itemRefusal(const QList<InvoiceItem>& items, qint64 qty,
                                      qint64 unitPrice);

}  // namespace InvoiceRules

// The invoice's items as they are listed on the form.
class InvoiceItemListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the invoice form")

  public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, DetailRole, AmountRole };
    explicit InvoiceItemListModel(QObject *parent = nullptr);
    void setItems(const QList<InvoiceItem>& items, const QList<QString>& keys);
};

// The stored payments of an invoice, newest first.
class InvoicePaymentListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the invoice form")

  public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        AmountRole,
        TintedRole,
        IconRole,
        IconColorRole,
        SubtitleRole,
        DateRole,
        TransferRole
    };
    explicit InvoicePaymentListModel(QObject *parent = nullptr);
    void setPayments(const std::vector<PaymentRecord>& payments,
                     const std::vector<Invoice>& invoices);
};

// The invoice page's state: copies of the invoice's values that nothing
// writes until save, the live totals, the quick-add chips and, for a stored
// invoice, its payments as the store holds them.
class InvoiceFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY opened)
    Q_PROPERTY(QString title READ title NOTIFY opened)
    Q_PROPERTY(QString invoiceUuid READ invoiceUuid NOTIFY opened)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)
    Q_PROPERTY(
        QString discountText READ discountText WRITE setDiscountText NOTIFY discountTextChanged)
    Q_PROPERTY(QString taxText READ taxText WRITE setTaxText NOTIFY taxTextChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(int status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QVariantList statusOptions READ statusOptions CONSTANT)
    Q_PROPERTY(QVariant clientValue READ clientValue WRITE setClientValue NOTIFY clientChanged)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY clientOptionsChanged)
    Q_PROPERTY(QVariant projectValue READ projectValue WRITE setProjectValue NOTIFY projectChanged)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY projectOptionsChanged)
    Q_PROPERTY(QDateTime issueDate READ issueDate WRITE setIssueDate NOTIFY datesChanged)
    Q_PROPERTY(QVariant dueDate READ dueDateValue WRITE setDueDate NOTIFY datesChanged)
    Q_PROPERTY(QString issueDateText READ issueDateText NOTIFY datesChanged)
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY datesChanged)
    Q_PROPERTY(InvoiceItemListModel *items READ itemsModel CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY totalsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalsChanged)
    Q_PROPERTY(InvoicePaymentListModel *payments READ paymentsModel CONSTANT)
    Q_PROPERTY(QString receivedText READ receivedText NOTIFY paymentsChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY paymentsChanged)
    Q_PROPERTY(QColor remainingColor READ remainingColor NOTIFY paymentsChanged)
    // A number in QML, as the surplus sheet takes it: exact below 2^53, far
    // beyond any 15-digit amount.
    Q_PROPERTY(double surplus READ surplusValue NOTIFY paymentsChanged)
    Q_PROPERTY(QString surplusText READ surplusText NOTIFY paymentsChanged)

  public:
    explicit InvoiceFormController(QObject *parent = nullptr);

    // invoiceUuid: the stored invoice's; empty for a new one, which takes
    // the preset project and its client when that project exists.
    Q_INVOKABLE void open(const QString& invoiceUuid, const QString& presetProjectUuid);
    void openWith(const std::optional<Invoice>& invoice,
                  const std::optional<QString>& presetProjectUuid);

    // The invoice of the current values.
    [[nodiscard]] Invoice buildInvoice() const;
    // The current values as the text the copy button hands over, and as a
    // shared PDF.
    Q_INVOKABLE [[nodiscard]] QString invoiceAsText() const;
    Q_INVOKABLE void exportPdf();

    // Appends an item unless one has its title or it would pass the amount
    // limit; the refusal is reported through failed(key).
    Q_INVOKABLE bool appendItem(const QString& title, qint64 qty, qint64 unitPrice);
    // The add-item sheet's texts: empty titles and quantities below 1 are
    // refused; a present title is accepted here.
    Q_INVOKABLE bool addTypedItem(const QString& title, const QString& qtyText,
                                  const QString& priceText);
    Q_INVOKABLE void removeItem(int row);
    // Appends the item of chip index.
    Q_INVOKABLE bool addChip(int index);

    // Checks in order, writes, re-settles unless the status was set by hand.
    // True once saved; ignored while busy, which stays set after a success.
    Q_INVOKABLE bool save();

    [[nodiscard]] bool isNew() const { return !m_stored.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString invoiceUuid() const { return m_stored ? m_stored->uuid : QString(); }
    [[nodiscard]] QString number() const { return m_number; }
    void setNumber(const QString& text);
    [[nodiscard]] QString discountText() const { return m_discountText; }
    void setDiscountText(const QString& text);
    [[nodiscard]] qint64 discount() const;
    [[nodiscard]] QString taxText() const { return m_taxText; }
    void setTaxText(const QString& text);
    [[nodiscard]] QString notes() const { return m_notes; }
    void setNotes(const QString& text);
    [[nodiscard]] int status() const { return int(m_status); }
    void setStatus(int status);
    [[nodiscard]] QVariantList statusOptions() const;
    [[nodiscard]] std::optional<InvoiceStatus> storedStatus() const { return m_storedStatus; }
    [[nodiscard]] QVariant clientValue() const;
    void setClientValue(const QVariant& value);
    [[nodiscard]] QVariantList clientOptions() const;
    [[nodiscard]] QVariant projectValue() const;
    void setProjectValue(const QVariant& value);
    [[nodiscard]] QVariantList projectOptions() const;
    [[nodiscard]] QDateTime issueDate() const { return m_issueDate; }
    void setIssueDate(const QDateTime& date);
    [[nodiscard]] QVariant dueDateValue() const;
    // A null date is ignored: once set, the due date is changed, never cleared.
    void setDueDate(const QVariant& date);
    [[nodiscard]] QString issueDateText() const;
    [[nodiscard]] QString dueDateText() const;
    [[nodiscard]] InvoiceItemListModel *itemsModel() { return &m_itemRows; }
    [[nodiscard]] int itemCount() const { return int(m_items.size()); }
    [[nodiscard]] const QList<InvoiceItem>& itemList() const { return m_items; }
    [[nodiscard]] QVariantList chips() const { return m_chips; }
    [[nodiscard]] qint64 subtotal() const { return m_subtotal; }
    [[nodiscard]] qint64 total() const { return m_total; }
    [[nodiscard]] QString subtotalText() const;
    [[nodiscard]] QString totalText() const;
    [[nodiscard]] InvoicePaymentListModel *paymentsModel() { return &m_paymentRows; }
    [[nodiscard]] qint64 received() const { return m_received; }
    [[nodiscard]] qint64 remaining() const;
    [[nodiscard]] QString receivedText() const;
    [[nodiscard]] QString remainingText() const;
    [[nodiscard]] QColor remainingColor() const;
    [[nodiscard]] qint64 surplus() const { return m_surplus; }
    [[nodiscard]] double surplusValue() const { return double(m_surplus); }
    [[nodiscard]] QString surplusText() const;

    // Recomputes the chips' candidates (project, milestones, time entries
    // changed); exposed for the benchmark.
    void refreshChipSources();

  signals:
    void opened();
    void numberChanged();
    void discountTextChanged();
    void taxTextChanged();
    void notesChanged();
    void statusChanged();
    void clientChanged();
    void clientOptionsChanged();
    void projectChanged();
    void projectOptionsChanged();
    void datesChanged();
    void itemsChanged();
    void chipsChanged();
    void totalsChanged();
    void paymentsChanged();

  private:
    struct Chip {
        QString title;
        QString label;
        QString iconName;
        qint64 unitPrice = 0;
    };

    [[nodiscard]] const char *refusal() const override;
    void itemsEdited();
    void refreshTotals();
    void refreshChips();
    void refreshPayments();
    void dropVanishedLinks();
    void followStoredStatus();
    [[nodiscard]] bool hasTitle(const QString& title) const;
    void refuse(const char *key);

    std::optional<Invoice> m_stored;
    // Made once per form: a repeated save rewrites one invoice.
    QString m_number;
    QString m_discountText;
    QString m_taxText;
    QString m_notes;
    std::optional<QString> m_clientUuid;
    std::optional<QString> m_projectUuid;
    QDateTime m_issueDate;
    std::optional<QDateTime> m_dueDate;
    InvoiceStatus m_status = InvoiceStatus::draft;
    std::optional<InvoiceStatus> m_storedStatus;
    QList<InvoiceItem> m_items;
    QList<QString> m_itemKeys;
    int m_nextItemKey = 0;
    std::vector<Chip> m_chipSources;
    QVariantList m_chips;
    qint64 m_subtotal = 0;
    qint64 m_total = 0;
    qint64 m_received = 0;
    qint64 m_surplus = 0;
    InvoiceItemListModel m_itemRows;
    InvoicePaymentListModel m_paymentRows;
};
