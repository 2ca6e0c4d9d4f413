/*
 * The signal handlers do nothing but wake one shared waker, whose descriptor an event loop can
 * poll.
 */
#include "platform/signals.h"

#include <csignal>

#include "base/descriptor.h"

namespace orvanta {
namespace {

const Waker& exit_waker() {
  static const Waker waker;
  return waker;
}

}  // namespace

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

int exit_signal_descriptor() {
  // Builds the waker before a handler can run and need it.
  const int descriptor = exit_waker().get();
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, [](int) { exit_waker().wake(); });
  return descriptor;
}

}  // namespace orvanta
