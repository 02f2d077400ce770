// The mock start-up report played on the text console before graphics start.
#pragma once

namespace intro {

void StartupReport();

}  // namespace intro
