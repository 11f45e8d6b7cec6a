#pragma once

#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"

class DeviceHub;

// The Tamsk keyboard (by cable, through its adapter, or in its boot loader)
// speaks through the keyboard reply hub configured as its family: its
// reports come from the family's route, its packets go out behind the
// keyboard report sender's prefix (81 84 by cable, 81 04 through the
// adapter, nothing in the boot loader), and an unanswered packet is written
// again every second, at most five times, before its waiter ends. Every
// operation of the hub (the waiters, the key-report bracket, the one-byte
// settings, the Quorl index and delete commands, the live key reports) and
// every transfer on it (the configuration block, the Quorl key block) is
// the hub's own; this file only names the family.
struct STamskDataManager {
    static SNorrowKBDataManager::Family family();
    // The hub of `hub` (made on first use, owned by the hub).
    static SNorrowKBDataManager *of(DeviceHub *hub = nullptr);
    // Registers the keyboard's and the mouse's hubs with `hub` and tells the
    // keyboard's sender and route whether its firmware update runs.
    static void attach(DeviceHub &hub);
};

// The keyboard's 1532-byte configuration block: reads of at most 54 bytes,
// checksummed 54-byte chunk writes, inside 08 00 ... 08 01.
struct STamskDataConfigManager {
    static SPavlinConfigManager *of(DeviceHub *hub = nullptr);
};

// The keyboard's 512-byte Quorl key block: reads of at most 54 bytes; a
// chunk ahead of the one asked for is kept once and the due one asked
// again, more than five such re-requests in a row fail the read.
struct STamskKBQuorlKeyDDataManager {
    static constexpr int maxReadRetries = 5;
    static SNorrowQuorlKeyDataManager *of(DeviceHub *hub = nullptr);
};

// The keyboard's macros: eight 1024-byte slots (0 to 7168) kept in the macro
// store of the Tamsk keyboard ("macroKey_5"); the selected key named by the
// compact layout; a record read from its slot in 54-byte chunks until its
// 64 + 4 x steps bytes are in (a record without steps is not listed); a
// written record read back and compared before the key is bound; with
// every slot taken, key reports back on and macroLimitReached() (the text
// "最多支持8个宏"). Every operation runs as one transaction of the hub.
struct STamskKBMacroManager {
    static constexpr int slotCount = 8;
    static SNorrowKBMacroManager::Family family();
    static SNorrowKBMacroManager *of(DeviceHub *hub = nullptr);
};
