// Standard error silenced and put back.
#include "backends/posix/displays/window_common/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

namespace intro::posix {
namespace {

// The descriptor of the kept copy, or -1 while there is nothing to put back, which makes a restore
// without a silence harmless.
int saved_stderr = -1;

}  // namespace

void SilenceStandardError() {
  saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_stderr < 0) return;
  const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // A failed dup2 leaves standard error as it was, so dropping the copy is enough.
  if (null_device < 0 || dup2(null_device, STDERR_FILENO) < 0) {
    if (null_device >= 0) close(null_device);
    close(saved_stderr);
    saved_stderr = -1;
    return;
  }
  close(null_device);
}

void RestoreStandardError() {
  if (saved_stderr < 0) return;
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  saved_stderr = -1;
}

}  // namespace intro::posix
