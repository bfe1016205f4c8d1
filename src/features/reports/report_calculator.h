#pragma once

#include "core/models/models.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

enum class ReportPeriod { today, thisMonth, thisYear, custom };

// The lists a report reads, in repository order.
struct ReportInputs {
    const std::vector<Project>& projects;
    const std::vector<Client>& clients;
    const std::vector<TaskItem>& tasks;
    const std::vector<TimeEntry>& timeEntries;
    const std::vector<PaymentRecord>& payments;
    const std::vector<Invoice>& invoices;
    const std::vector<Expense>& expenses;
};

// Records of the lists a report was computed from, in the report's order.
// They point into those lists, which copying a year of them would cost more
// than the rest of the report: whoever keeps a report keeps its lists alive
// and unchanged (see ReportData::lists).
template <class T>
class ReportRecords {
  public:
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T *;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(typename std::vector<const T *>::const_iterator at) : m_at(at) {}
        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const const_iterator&) const = default;

      private:
        typename std::vector<const T *>::const_iterator m_at;
    };

    [[nodiscard]] std::size_t size() const { return m_items.size(); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    [[nodiscard]] const T& operator[](std::size_t i) const { return *m_items[i]; }
    [[nodiscard]] const T& front() const { return *m_items.front(); }
    [[nodiscard]] const_iterator begin() const { return const_iterator(m_items.begin()); }
    [[nodiscard]] const_iterator end() const { return const_iterator(m_items.end()); }
    void clear() { m_items.clear(); }
    // Keeps the first n (all when there are fewer).
    void keepFirst(std::size_t n) {
        if (n < m_items.size()) m_items.resize(n);
    }
    [[nodiscard]] std::vector<const T *>& pointers() { return m_items; }

  private:
    std::vector<const T *> m_items;
};

struct ReportData {
    // [start, end) of the period.
    QDateTime start;
    QDateTime end;
    // The period's last day as a user names it (end is not always 24 hours
    // after that day's midnight).
    QDate lastDay;
    // The filters after dropping one whose record is gone.
    std::optional<QString> clientUuid;
    std::optional<QString> projectUuid;
    // The projects the project picker offers, in repository order.
    ReportRecords<Project> clientProjects;
    // Newest first.
    ReportRecords<TaskItem> doneTasks;
    ReportRecords<TimeEntry> timeEntries;
    ReportRecords<PaymentRecord> payments;
    // The tasks done or worked on, by title: whose attachments are exported.
    ReportRecords<TaskItem> attachmentTasks;
    qint64 trackedSeconds = 0;
    qint64 income = 0;
    qint64 expenses = 0;
    qint64 net = 0;
    // Income per hour tracked; none without both.
    std::optional<qint64> hourlyValue;
    // Set by a holder whose inputs may change meanwhile: what keeps the
    // listed records alive as they were (the repositories' list snapshots).
    std::shared_ptr<const void> lists;
};

// A period's work: what was done, tracked and received, for all, one client
// or one project. Pure: one reading of now, sums saturating.
class ReportCalculator {
  public:
    [[nodiscard]] static ReportData compute(const ReportInputs& inputs, ReportPeriod period,
                                            const std::optional<QDate>& from,
                                            const std::optional<QDate>& to,
                                            std::optional<QString> clientUuid,
                                            std::optional<QString> projectUuid,
                                            const QDateTime& now);

    struct Range {
        QDateTime start;
        QDateTime end;
        QDate lastDay;
    };
    [[nodiscard]] static Range range(ReportPeriod period, const std::optional<QDate>& from,
                                     const std::optional<QDate>& to, const QDate& today);

    // income ÷ hours, rounded half away from zero, kept within 64 bits.
    [[nodiscard]] static qint64 hourlyValue(qint64 income, qint64 trackedSeconds);
};
