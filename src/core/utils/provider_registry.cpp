#include "core/utils/provider_registry.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& drops() {
    static std::vector<std::function<void()>> list;
    return list;
}
}  // namespace

void Providers::track(std::function<void()> drop) {
    drops().push_back(std::move(drop));
}

void Providers::resetForTesting() {
    // Dropping one holder may make (and track) another; take them in rounds.
    while (!drops().empty()) {
        auto list = std::move(drops());
        drops().clear();
        for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
    }
}
