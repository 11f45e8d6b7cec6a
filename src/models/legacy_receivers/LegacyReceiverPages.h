#pragma once

// Registers the legacy receiver update pages ("ReceiverUpdateOldFuncVC",
// "RRRRRRVC") with the page factory. Called once at start-up.
void registerLegacyReceiverPages();
