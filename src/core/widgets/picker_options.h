#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// Builds the option list a picker takes, in the shape OptionFilter reads:
// {value, label} maps, with "subtitle" only when there is one.
//     PickerOptions()
//         .none(Localization::text("tasks.no_project"))
//         .records(projects, [](const Project& p) { return p.title; })
//         .list();
class PickerOptions {
  public:
    // The entry that stands for none or all, with a null value: QVariant()
    // reaches QML as undefined, QVariant::fromValue(nullptr) as null, and a
    // picker's value must read as its own none does.
    PickerOptions& none(const QString& label, const QVariant& value = QVariant());
    PickerOptions& add(const QVariant& value, const QString& label, const QString& subtitle = {});
    // Records by uuid, labelled by labelOf(record).
    template <class List, class LabelOf>
    PickerOptions& records(const List& items, LabelOf&& labelOf);

    [[nodiscard]] QVariantList list() const { return m_options; }

  private:
    QVariantList m_options;
};

template <class List, class LabelOf>
PickerOptions& PickerOptions::records(const List& items, LabelOf&& labelOf) {
    m_options.reserve(m_options.size() + qsizetype(items.size()));
    for (const auto& item : items) add(item.uuid, labelOf(item));
    return *this;
}
