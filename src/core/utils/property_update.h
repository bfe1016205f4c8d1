#pragma once

// Stores a property's new value and emits its change signal, only when the
// value really changed. True when it did.
//
//     void Page::setTitle(const QString& title) {
//         updateProperty(m_title, title, this, &Page::titleChanged);
//     }
template <class Self, class T, class V>
bool updateProperty(T& member, const V& value, Self *self, void (Self::*changed)()) {
    if (member == value) return false;
    member = value;
    emit(self->*changed)();
    return true;
}
