#pragma once

#include "keyboard/KeyLayouts.h"

#include <QString>

// The keyboard editions; the value is the case's position.
enum class PavlinType : int {
    K_Special1,
    K_UK,
    K_Germany,
    K_France,
    K_Spain,
    K_Xbox, // the standard full keyboard
    K_NorrowKB, // the 68-key keyboard
    K_TamskKB,
    K_Special2,
    K_Blue,
};

// The edition of the keyboard in use: its layout table, the size of its
// custom-colour block, its title and pictures. Set by the root page when a
// keyboard connects (configure() is the only writer); GUI thread only.
class KeyBoardType
{
public:
    static KeyBoardType &shared();

    // Device codes: a Pavlin keyboard's edition byte (3-7, anything else the
    // standard edition), 120 for the Tamsk keyboard, 1000 plus the model
    // number for the 68-key keyboard.
    static constexpr int tamskDeviceCode = 120;
    // The UK and German layout editions have no edition byte of their own
    // in the keyboard's status; these two codes are ours (above every byte
    // the keyboard is known to send) so that those editions can be chosen
    // and tried on an emulated keyboard.
    static constexpr int ukDeviceCode = 10;
    static constexpr int germanDeviceCode = 11;
    static constexpr int norrowDeviceCodeBase = 1000;

    void configure(int deviceCode);

    PavlinType type = PavlinType::K_Xbox;
    QString imgName = QStringLiteral("pavlin_kb_main");
    QString title; // localised
    QString abxyImg = QStringLiteral("pavlinabxy");

    // The title's localisation key.
    QString titleKey = QStringLiteral("Pavlin Tarvo 机械键盘（Xbox 版）");

private:
    KeyBoardType();
};

// The layout table of an edition: the four ISO editions have their own,
// every other edition the standard table.
KeyLayoutTable layoutTableFor(PavlinType type);
