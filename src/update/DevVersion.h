#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A device's firmware version record: 6 bytes, little-endian.
struct DevVersion {
    static constexpr qsizetype size = 6;

    quint16 mainVersion = 0; // version x 100 (102 is 1.02)
    quint16 betaVersion = 0; // 0 for a release
    quint16 reversion = 0;

    // The localised "当前固件版本", then "V1.02", then " beta 3" for a beta.
    QString versionText() const;
    // "V1.02" or "V2.50 beta 3", without the localised prefix.
    QString shortText() const;
    friend bool operator==(const DevVersion &, const DevVersion &) = default;
};

// The version in the first 6 bytes; none when fewer.
std::optional<DevVersion> readDevVersion(const QByteArray &bytes);

// The device's default lighting.
struct RGBDefaultColorConfig {
    quint8 lightmode = 0;
    quint8 color[3] = {0, 0, 0}; // red, green, blue
    quint32 product_id = 0;
    friend bool operator==(const RGBDefaultColorConfig &, const RGBDefaultColorConfig &) = default;
};

// The PlinketPro controller's 26-byte device-information block.
struct PlinketProDeviceInfo {
    static constexpr qsizetype size = 26;

    DevVersion controller; // shown for the controller and its bootloader
    DevVersion second;     // carried only
    DevVersion receiver;   // shown for the receiver and its bootloader
    RGBDefaultColorConfig lighting;
};

// None when fewer than 26 bytes; bytes after the 26th are ignored.
std::optional<PlinketProDeviceInfo> parseDeviceInfoBlock(const QByteArray &bytes);
