#pragma once

#include <QString>

// Puts a text in place of a key's text in one language for the rest of the
// run, ahead of the translation files. Tests only.
void setTranslationForTesting(const QString& language, const QString& key, const QString& text);
