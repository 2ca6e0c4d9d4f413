// Events from the core to whoever shows it: the window, the driver or a test. All listeners see one order.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string_view>

#include "base/guarded.h"
#include "base/json.h"

namespace orvanta {

class EventHub {
 public:
  /// Runs on the emitting thread with the payload as JSON text. It must be quick and must not emit.
  using Listener = std::function<void(std::string_view name, std::string_view payload)>;
  /// Listening ends when this is dropped.
  using Subscription = std::shared_ptr<void>;

  [[nodiscard]] Subscription listen(Listener listener);
  void emit(std::string_view name, const Json& payload);

 private:
  Guarded<std::list<Listener>> listeners_;
};

}  // namespace orvanta
