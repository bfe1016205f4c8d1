#pragma once

#include <exception>

// The toolkit snack bar's PDF failure and its one debug line, for every PDF
// a screen writes.
void reportPdfFailure(const char *what, const std::exception_ptr& failure);
// The snack alone, for a screen whose failure says no more than that.
void showPdfFailure();
