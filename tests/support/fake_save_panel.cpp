/*
 * Each call is recorded first, then whileOpen runs, and only then is answer read, so the callback
 * can still change the outcome.
 */
#include "support/fake_save_panel.h"

FakeSavePanel *FakeSavePanel::install() {
    auto panel = std::make_unique<FakeSavePanel>();
    FakeSavePanel *raw = panel.get();
    SavePanel::setInstance(std::move(panel));
    return raw;
}

QCoro::Task<std::optional<QString>> FakeSavePanel::choosePath(QString suggestedName,
                                                              QString mimeType) {
    suggestedNames.append(suggestedName);
    mimeTypes.append(mimeType);
    if (whileOpen) whileOpen();
    if (answer == Answer::Fail) throw SavePanelError("the panel could not be shown");
    if (answer == Answer::Cancel) co_return std::nullopt;
    // With no pathToChoose the file lands in m_dir, deleted with the fake; a cancel or failure
    // leaves lastPath as it was.
    lastPath = pathToChoose.isEmpty() ? m_dir.filePath(suggestedName) : pathToChoose;
    // A copy: QCoro moves from what co_return is given.
    co_return std::optional<QString>(lastPath);
}
