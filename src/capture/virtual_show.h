// The whole show played on the virtual machine, for the capture tool and the tests.
#pragma once

#include "backends/virtual/virtual_machine.h"

namespace intro {

// Starts the virtual machine and plays the whole show on it; returns the exit code.
int RunVirtualShow(const VirtualConfig& config, VirtualObserver observer = {});

}  // namespace intro
