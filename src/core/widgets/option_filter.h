#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// One entry of a searchable picker. A null value is the entry that stands for
// none or all.
struct PickerOptionData {
    QVariant value;
    QString label;
    QString subtitle;
    [[nodiscard]] bool hasValue() const { return value.isValid() && !value.isNull(); }
};

// The key a picker chose, or none for the none-or-all entry (a null,
// undefined or empty value).
[[nodiscard]] std::optional<QString> chosenUuid(const QVariant& value);

// What the pickers decide: which options a query leaves, which one is
// selected, whether a pick changes anything and where the option list opens.
// The searchable sheet binds to visibleOptions and showNoMatch.
class OptionFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList options READ options WRITE setOptions NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QVariantList visibleOptions READ visibleOptions NOTIFY changed)
    Q_PROPERTY(bool showNoMatch READ showNoMatch NOTIFY changed)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)

  public:
    static constexpr int kRowHeight = 48;

    explicit OptionFilter(QObject *parent = nullptr) : QObject(parent) {}

    // Options from QML: PickerOption objects or {value, label, subtitle} maps.
    [[nodiscard]] static QList<PickerOptionData> parse(const QVariantList& options);
    // In their given order: the none-or-all entries and those whose label or
    // subtitle match the query.
    [[nodiscard]] static QList<int> visibleIndices(const QList<PickerOptionData>& options,
                                                   const QString& query);
    // A non-empty query that left no option with a value.
    [[nodiscard]] static bool noMatch(const QList<PickerOptionData>& options,
                                      const QList<int>& visible, const QString& query);
    // The first option whose value equals value (a null value selects the
    // none-or-all entry), or -1.
    [[nodiscard]] static int selectedIndex(const QList<PickerOptionData>& options,
                                           const QVariant& value);
    [[nodiscard]] static bool sameValue(const QVariant& a, const QVariant& b);

    // A sheet's answer ({value} when something was picked, nothing when it
    // was dismissed) that differs from current.
    // The value inside a sheet's answer, or nothing after a dismissal.
    Q_INVOKABLE [[nodiscard]] static QVariant pickedValue(const QVariant& picked);
    // What a picker reports for its sheet's answer: the chosen value, null
    // for the none-or-all entry whichever way its options spell "none".
    [[nodiscard]] static QVariant choiceOf(const QVariant& picked);
    Q_INVOKABLE [[nodiscard]] static bool isNewPick(const QVariant& picked,
                                                    const QVariant& current);
    // The option list's first scroll offset: two rows above the current one.
    Q_INVOKABLE [[nodiscard]] static int initialOffset(const QVariantList& options,
                                                       const QVariant& current);
    Q_INVOKABLE [[nodiscard]] static bool isCurrent(const QVariant& option,
                                                    const QVariant& current);

    [[nodiscard]] QVariantList options() const { return m_options; }
    void setOptions(const QVariantList& options);
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] QVariant value() const { return m_value; }
    void setValue(const QVariant& value);

    [[nodiscard]] QVariantList visibleOptions() const;
    [[nodiscard]] bool showNoMatch() const;
    [[nodiscard]] QString selectedLabel() const;
    [[nodiscard]] bool hasSelection() const { return selectedIndex(m_parsed, m_value) >= 0; }

  signals:
    void changed();

  private:
    QVariantList m_options;
    QList<PickerOptionData> m_parsed;
    QString m_query;
    QVariant m_value;
};
