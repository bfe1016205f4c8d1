/*
 * Registers the fake as current clipboard and unregisters it on destruction.
 */
#include "support/fake_clipboard.h"

FakeClipboard::FakeClipboard() {
    Clipboard::setCurrent(this);
}

FakeClipboard::~FakeClipboard() {
    Clipboard::setCurrent(nullptr);
}
