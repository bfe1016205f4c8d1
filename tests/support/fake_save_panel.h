#pragma once

#include "core/platform/save_panel.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A save panel that answers at once. By default it chooses a file named as
// suggested in a temporary folder of its own.
class FakeSavePanel final : public SavePanel {
  public:
    enum class Answer { Choose, Cancel, Fail };

    // Installs a new fake as the app's panel; SavePanel owns it.
    static FakeSavePanel *install();

    QCoro::Task<std::optional<QString>> choosePath(QString suggestedName,
                                                   QString mimeType) override;

    // Where a chosen file goes; empty: the temporary folder + suggested name.
    QString pathToChoose;
    Answer answer = Answer::Choose;
    QStringList suggestedNames;
    QStringList mimeTypes;
    QString lastPath;
    // Runs while the panel is "open", before it answers: what a user does
    // meanwhile.
    std::function<void()> whileOpen;

  private:
    QTemporaryDir m_dir;
};
