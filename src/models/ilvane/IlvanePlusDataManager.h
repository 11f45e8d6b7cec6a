#pragma once

#include "device/HidRequestTransport.h"

#include <memory>

class HomeQuery;

// The IlvanePlus's and the Ilvane's request transport (receivers and boot
// loaders included): the block protocol's matcher (header at byte 2, only
// the awaited reply counts) with the prefixes by role: a controller 81 05,
// a receiver 81 04, a bootloader 05 alone. It also carries the home card's
// edition query.
class IlvanePlusDataManager : public HidRequestTransport
{
    Q_OBJECT
public:
    explicit IlvanePlusDataManager(QObject *parent = nullptr);

    static HidRequestRules rules();
    static IlvanePlusDataManager &shared();
    // Every kind it speaks to.
    static QList<DeviceType> kinds();

    // The packet kind of a request written as given (no prefix).
    static constexpr quint8 asGiven = 0xFF;
    // The home card's edition request: 81 00 56 zero-filled to 64 bytes,
    // answered by the reply naming 0x56 at offset 0.
    static QByteArray editionRequest();
    static constexpr Key editionAnswer{0x56, 0};
    // The edition of an answer's payload (its byte 3); none when shorter.
    static std::optional<int> editionOf(const QByteArray &payload);
    // Asks `controller` its edition; `answered` hears it once, unless the
    // request fails (none, or one gone: nothing is sent).
    quint64 queryEdition(const std::shared_ptr<GamepadDevice> &controller, std::function<void(int edition)> answered);
    // The home card's query: the card's IlvanePlus or Ilvane controller
    // (taken as the card asks, whichever is shown when it goes) is asked
    // its edition, which chooses the card's picture (the title stays); an
    // answer arriving after another card was shown changes nothing.
    void showEditionOnCard(const std::shared_ptr<HomeQuery> &card);
};
