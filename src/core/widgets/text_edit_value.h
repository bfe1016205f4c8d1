#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// A text field's value as an input formatter sees it: the text and the end
// of its selection (-1 when the field reports none). Formatters collapse the
// selection to one caret.
struct TextEditValue {
    QString text;
    int selectionEnd = -1;
    friend bool operator==(const TextEditValue&, const TextEditValue&) = default;
};

// Runs a formatter over a QML text field after the user edited it: reads the
// field's text, cursorPosition and lastText (the text after the previous
// edit), writes back the formatted text and caret and remembers it in lastText.
template <typename Formatter>
void applyToField(const Formatter& formatter, QObject *field) {
    if (!field) return;
    const TextEditValue oldValue{field->property("lastText").toString(), -1};
    const TextEditValue newValue{field->property("text").toString(),
                                 field->property("cursorPosition").toInt()};
    const TextEditValue result = formatter.formatEditUpdate(oldValue, newValue);
    if (result.text != newValue.text) field->setProperty("text", result.text);
    if (result.selectionEnd >= 0 && result.selectionEnd != newValue.selectionEnd)
        field->setProperty("cursorPosition", result.selectionEnd);
    field->setProperty("lastText", result.text);
}
