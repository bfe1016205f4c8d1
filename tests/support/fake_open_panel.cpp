#include "support/fake_open_panel.h"

#include <memory>
#include <stdexcept>

FakeOpenPanel *FakeOpenPanel::install() {
    auto panel = std::make_unique<FakeOpenPanel>();
    FakeOpenPanel *raw = panel.get();
    OpenPanel::setInstance(std::move(panel));
    return raw;
}

QCoro::Task<std::optional<QString>> FakeOpenPanel::chooseFile(QList<FileKind> kinds) {
    ++calls;
    lastKinds = kinds;
    if (fail) throw std::runtime_error("no file panel");
    // A copy: co_return may move from what it is given.
    co_return std::optional<QString>(nextPath);
}
