// The whole show on the virtual machine: the driver's programme, its end caught as an exit code.
#include "capture/virtual_show.h"

#include <utility>

#include "driver/show.h"

namespace intro {

int RunVirtualShow(const VirtualConfig& config, VirtualObserver observer) {
  StartVirtualMachine(config, std::move(observer));
  try {
    RunShow();
  } catch (const VirtualExit& exit) {
    return exit.code;
  }
}

}  // namespace intro
