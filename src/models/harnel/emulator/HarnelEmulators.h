#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class EmulatedLundenBootloader;
class EmulatedReceiver;

// The emulated Harnel family.
// - The Bluetooth module (the HarnelBlue, product id 0x301A; the wireless
//   controller's bootloader, 0x3208 answering 0x301B): the receivers'
//   bootloader, strict, with the two image windows of the module.
// - The Yorren edition (the wireless and wired controller and the receiver,
//   0x310A): the Lunden receiver's bootloader, every write of total length
//   0, several images one after the other, each checked on its close.
namespace HarnelEmulators {

// Where the module keeps its first and second image.
constexpr quint32 firstImageAddress = 0x08008000;
constexpr quint32 secondImageAddress = 0x08010000;

std::unique_ptr<EmulatedReceiver> makeModule(bool bootloader);
// `kind`: "wireless", "wired" or "receiver".
std::unique_ptr<EmulatedLundenBootloader> makeYorren(const QString &kind);
// The product id a Yorren of `kind` answers to 8.
quint16 yorrenProductId(const QString &kind);

} // namespace HarnelEmulators
