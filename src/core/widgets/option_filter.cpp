/*
 * Turns loosely typed picker options into plain QVariants, then filters them, finds the selection
 * and interprets what a sheet answered. The static functions hold these rules and keep no state.
 * The instance parses its options once in setOptions, and its derived properties recompute from
 * the parsed list, the query and the value on each read. One changed signal serves every property,
 * so any accepted change makes QML read them all again.
 */
#include "core/widgets/option_filter.h"

#include "core/utils/search_query.h"

#include <QJSValue>
#include <QVariantMap>

namespace {

QVariant plain(const QVariant& v) {
    // A value from QML can arrive as a QJSValue inside the variant. Unwrapping it lets the null
    // tests and == look at the value held, not at the wrapper.
    if (v.metaType() == QMetaType::fromType<QJSValue>()) return v.value<QJSValue>().toVariant();
    return v;
}

QVariant fieldOf(const QVariant& option, const char *name) {
    const QVariant v = plain(option);
    // A map yields no QObject pointer and falls through to the key lookup. A missing property or
    // key gives an invalid variant, which callers read as no value or empty text.
    if (auto *object = v.value<QObject *>()) return plain(object->property(name));
    return plain(v.toMap().value(QLatin1String(name)));
}

}  // namespace

std::optional<QString> chosenUuid(const QVariant& value) {
    const QVariant v = plain(value);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    const QString text = v.toString();
    // Empty text counts as no choice here, whereas sameValue keeps an empty string apart from
    // null.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QList<PickerOptionData> OptionFilter::parse(const QVariantList& options) {
    QList<PickerOptionData> out;
    for (const QVariant& o : options) {
        const QVariant subtitle = fieldOf(o, "subtitle");
        out.append({fieldOf(o, "value"), fieldOf(o, "label").toString(),
                    subtitle.isNull() ? QString() : subtitle.toString()});
    }
    return out;
}

QList<int> OptionFilter::visibleIndices(const QList<PickerOptionData>& options,
                                        const QString& query) {
    const SearchQuery search(query);
    QList<int> out;
    for (int i = 0; i < options.size(); ++i) {
        const PickerOptionData& o = options.at(i);
        // The result holds positions in options, not in the filtered list, so callers can compare
        // them with selectedIndex.
        if (!o.hasValue() || search.matches({o.label, o.subtitle})) out.append(i);
    }
    return out;
}

bool OptionFilter::noMatch(const QList<PickerOptionData>& options, const QList<int>& visible,
                           const QString& query) {
    if (query.isEmpty()) return false;
    // Entries without a value survive every query, so an empty visible list is not the test:
    // visible [0] still means no match when option 0 is the null entry.
    return std::none_of(visible.cbegin(), visible.cend(),
                        [&options](int i) { return options.at(i).hasValue(); });
}

bool OptionFilter::sameValue(const QVariant& a, const QVariant& b) {
    const QVariant pa = plain(a);
    const QVariant pb = plain(b);
    const bool noneA = !pa.isValid() || pa.isNull();
    const bool noneB = !pb.isValid() || pb.isNull();
    // Undefined and null count as equal to each other and unequal to every real value.
    if (noneA || noneB) return noneA == noneB;
    return pa == pb;
}

int OptionFilter::selectedIndex(const QList<PickerOptionData>& options, const QVariant& value) {
    for (int i = 0; i < options.size(); ++i)
        if (sameValue(options.at(i).value, value)) return i;
    return -1;
}

QVariant OptionFilter::pickedValue(const QVariant& picked) {
    const QVariant p = plain(picked);
    if (!p.isValid() || p.isNull()) return {};
    return p.toMap().value(QStringLiteral("value"));
}

QVariant OptionFilter::choiceOf(const QVariant& picked) {
    const QVariant value = plain(pickedValue(picked));
    // A dismissal also ends up as null here, so isNewPick is what tells it apart from picking the
    // none-or-all entry.
    if (!value.isValid() || value.isNull()) return QVariant::fromValue(nullptr);
    return value;
}

bool OptionFilter::isNewPick(const QVariant& picked, const QVariant& current) {
    const QVariant p = plain(picked);
    if (!p.isValid() || p.isNull()) return false;
    const QVariantMap wrapper = p.toMap();
    // The key's presence marks a pick, not its content: with current "a", {value: null} is a new
    // pick and {} is not.
    if (!wrapper.contains(QStringLiteral("value"))) return false;
    return !sameValue(wrapper.value(QStringLiteral("value")), current);
}

int OptionFilter::initialOffset(const QVariantList& options, const QVariant& current) {
    for (int i = 0; i < options.size(); ++i) {
        // The options here are bare values, not {value, label} maps. Index 5 gives (5 - 2) * 48 =
        // 144, while indices 0 to 2 stay at the top.
        if (sameValue(options.at(i), current)) return i > 2 ? (i - 2) * kRowHeight : 0;
    }
    return 0;
}

bool OptionFilter::isCurrent(const QVariant& option, const QVariant& current) {
    return sameValue(option, current);
}

void OptionFilter::setOptions(const QVariantList& options) {
    m_options = options;
    m_parsed = parse(options);
    // Emitted even for an equal list, unlike in the other two setters.
    emit changed();
}

void OptionFilter::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    emit changed();
}

void OptionFilter::setValue(const QVariant& value) {
    const QVariant v = plain(value);
    // sameValue treats undefined and null alike, but readers of value can tell them apart, so a
    // switch between the two is still stored and announced.
    if (sameValue(v, m_value) && v.isValid() == m_value.isValid()) return;
    m_value = v;
    emit changed();
}

QVariantList OptionFilter::visibleOptions() const {
    // Looked up in the full list, so with duplicate values only the first is marked: values [null,
    // 7, 7] and value 7 select index 1 alone.
    const int selected = selectedIndex(m_parsed, m_value);
    QVariantList out;
    for (const int i : visibleIndices(m_parsed, m_query)) {
        const PickerOptionData& o = m_parsed.at(i);
        out.append(QVariantMap{{QStringLiteral("value"), o.value},
                               {QStringLiteral("label"), o.label},
                               {QStringLiteral("subtitle"), o.subtitle},
                               {QStringLiteral("selected"), i == selected}});
    }
    return out;
}

bool OptionFilter::showNoMatch() const {
    return noMatch(m_parsed, visibleIndices(m_parsed, m_query), m_query);
}

QString OptionFilter::selectedLabel() const {
    // The query plays no part, so the label stays when filtering hides the selected row.
    const int i = selectedIndex(m_parsed, m_value);
    return i < 0 ? QString() : m_parsed.at(i).label;
}

#include "moc_option_filter.cpp"
