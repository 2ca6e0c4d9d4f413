#include "window/run.h"

int main(int argc, char** argv) {
  using namespace orvanta;
#ifdef ORVANTA_DEVELOPMENT
  window::run({}, BuildKind::development, {argv + 1, argv + argc});
#else
  window::run(embedded_front_end(), BuildKind::release, {argv + 1, argv + argc});
#endif
}
