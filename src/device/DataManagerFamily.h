#pragma once

// The model data managers that receive whole input reports from the
// dispatcher. Each later subsystem registers its handler for its family.
enum class DataManagerFamily {
    Mouse,          // MouseManager
    SNorrowKB,      // SNorrowKBDataManager
    STamskKB,       // STamskDataManager
    STamskMouse,    // STamskMouseDataManager
    TrevelKB,       // KeyBoardTrevelDataManager
    QuessaMouse,    // QuessaMouseDataManager (receiveReport)
    Plinket,        // PlinketDataManager
    PlinketPro,     // PlinketProDataManager
    SOrlet,         // SOrletManager
    SOrletJoy,      // SOrletJoyDataManager
    Sowden,         // SowdenDataManager
    Brindle,        // BrindleDataManager
    QuessaPro,      // QuessaProDataManager
    ObrinUpdate,    // ObrinUpdateManager
    HarnelBlue,     // HarnelBlueToothManager
    IlvanePlus,     // IlvanePlusDataManager
    Fenlow,         // FenlowDataManager
    // No data manager: the turns of the controllers' writes
    // (ControllerWriteLine) and of their receivers' own requests
    // (ReceiverManager) on a device's line.
    Controller,
    // No data manager: the Pavlin keyboard's operations (PavlinAnswerTurn)
    // on its line.
    PavlinKB,
};
