#include "core/utils/haptics.h"

#include <QQmlEngine>

Haptics *Haptics::create(QQmlEngine *, QJSEngine *) {
    static auto *self = new Haptics;
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

void Haptics::tick() {
    run(Kind::SelectionClick);
}
void Haptics::start() {
    run(Kind::LightImpact);
}
void Haptics::success() {
    run(Kind::MediumImpact);
}

void Haptics::setSinkForTesting(std::function<void(Kind)> sink) {
    s_sink = std::move(sink);
}

void Haptics::run(Kind kind) {
    try {
        if (s_sink) s_sink(kind);
        // No platform haptic call exists on the desktop: nothing to do.
    } catch (...) {
        // Feedback is a nicety; a failure must never reach the caller.
    }
}

#include "moc_haptics.cpp"
