#pragma once

#include <QtGlobal>

namespace ListRevision {
// A number that changes with every write a repository makes to this list in
// place (a list nobody else holds is changed, not copied, see EntityRepo) and
// is never given to two states of any list; 0 for a list no repository
// handed out. Caches of a list's rows key on it beside the list's address.
[[nodiscard]] quint64 of(const void *list);
}  // namespace ListRevision
