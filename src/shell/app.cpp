/*
 * Finds a state object by its exact type; the first match wins, and none is an error.
 */
#include "shell/app.h"

#include "base/error.h"

namespace orvanta {

void* App::find_state(std::type_index type) const {
  for (const auto& [candidate, object] : states_) {
    if (candidate == type) return object.get();
  }
  fail("state not managed: {}", type.name());
}

}  // namespace orvanta
