#pragma once

#include "core/widgets/snack_host.h"

#include <optional>

// The answer to a failure a form did not foresee, called inside a catch
// block: one debug line "<what> failed: <error>" and the generic toast. The
// form stays open with its input.
void reportFormFailure(const char *what, const std::optional<SnackHandle>& host);
