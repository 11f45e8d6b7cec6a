#pragma once

#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include <memory>

// The Tamsk devices as they answer: the keyboard speaks the SNorrow
// keyboard's command set (blocks, Quorl key block, macro slots, settings
// kept at 38, 39 and 1481 of the block, key reports, version) behind 81 84
// by cable and 81 04 through its adapter,
// and takes update packets behind 81 85 (81 05 through the adapter); the
// mouse takes the same commands behind 81 44 on a 140-byte configuration
// block and update packets behind 81 05 wired (81 45, the framing through
// the adapter, is refused) or 81 45 behind the adapter; the boot loaders
// take update packets behind 05 alone (81 05 is refused). The adapter
// answers the adapter query (0x0B) with what is linked behind it (bit 0
// the keyboard, bit 1 the mouse) and its product id, 60 20, and passes the
// linked devices' packets on: the keyboard's behind 81 04, the mouse's
// behind 81 44 and 81 45. The keyboard's
// and the adapter's flash keep the header save (0xC4), the mouse's refuses
// it. The keyboard keeps eight macro slots (0 to 7168), takes a key
// binding (0xA3) at the header's offset and answers the index query (0x19)
// with three bytes per identifier. All are as strict as the SNorrow keyboard they are made from.
namespace EmulatedTamsk {
constexpr quint16 keyboardPid = 0x205A;
constexpr quint16 keyboardBootPid = 0x2059;
constexpr quint16 mousePid = 0x205D;
constexpr quint16 mouseBootPid = 0x205C;
constexpr quint16 adapterPid = 0x2060;
constexpr quint16 adapterBootPid = 0x205F;
constexpr int macroSlots = 8;

std::unique_ptr<EmulatedSNorrowKeyboard> keyboard();
class Adapter;
std::unique_ptr<Adapter> adapter();
std::unique_ptr<EmulatedSNorrowKeyboard> mouse();
std::unique_ptr<EmulatedSNorrowBootloader> bootloader(quint16 pid);

// The adapter with the keyboard it serves (its own blocks are the
// keyboard's) and the mouse behind it.
class Adapter : public EmulatedSNorrowKeyboard
{
    Q_OBJECT
public:
    Adapter();
    ~Adapter() override;

    EmulatedSNorrowKeyboard &linkedMouse() { return *m_mouse; }

    // The mouse's packets are the mouse's kinds, refused as the mouse
    // refuses them (its error answer, through the adapter).
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool refuseRequest(const QByteArray &report) override;

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    bool forMouse(const QByteArray &report) const
    {
        return report.startsWith(QByteArray::fromHex("8144")) || report.startsWith(QByteArray::fromHex("8145"));
    }
    std::unique_ptr<EmulatedSNorrowKeyboard> m_mouse;
};
} // namespace EmulatedTamsk
