// STUB
#include "report/startup_report.h"
namespace intro {
void StartupReport() {}
}  // namespace intro
