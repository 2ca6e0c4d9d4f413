#include "platform/file_lock.h"

#include <sys/file.h>

#include "base/error.h"

namespace orvanta {

void lock_exclusively(const Descriptor& file) {
  while (flock(file.get(), LOCK_EX) < 0) {
    if (errno != EINTR) throw OsError();
  }
}

}  // namespace orvanta
