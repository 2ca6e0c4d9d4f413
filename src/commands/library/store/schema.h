// The library's tables. Versions are not numbered: the file is inspected and what it lacks is added, without loss.
// The vector table is not among them, since its shape depends on the embedding model (see vectors.h).
#pragma once

#include "commands/library/store/sqlite.h"

namespace orvanta::library {

void apply_library_schema(Connection& db);

}  // namespace orvanta::library
