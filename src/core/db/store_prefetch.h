#pragma once

#include <QStringList>

// Reading ahead what a start shows first. start() decodes the records of the
// named collections on threads of their own, while this thread goes on (with
// building the first screen); the next LocalStore::records() of such a
// collection takes what was decoded instead of decoding it again. Anything
// that may write a box (LocalStore::box() and every write) first waits for
// and drops what was read ahead of it, so a list taken is never older than
// the box. The store must be open.
namespace StorePrefetch {

void start(const QStringList& collections);
// Waits for and drops everything read ahead (closing the store does this too).
void drop();

}  // namespace StorePrefetch
