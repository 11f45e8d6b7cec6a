#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <expected>

// The picture shown on the PlinketPro's screen, as the controller stores it:
// the chosen picture turned 90 degrees clockwise and stretched to 172 x 320,
// each pixel as premultiplied RGB565 (little-endian) and an alpha byte,
// behind the image header 05 B0 02 28; wrapped as tag 0x2026, length, byte
// sum, the pixel image and 0xFF up to a multiple of 1024 (`binData`), and
// that behind a 28-byte segment header (`datData`).
namespace PlinketProPicture {

constexpr int width = 172;
constexpr int height = 320;
constexpr quint32 flashAddress = 0x88004000;
constexpr quint32 blockTag = 0x2026;
constexpr quint32 productWord = 0x80002062;
constexpr qsizetype pixelImageSize = 4 + width * height * 3; // 165124
constexpr qsizetype binSize = 165888;
// The picture is read once, scaled to the screen's size (before the quarter
// turn) while it is read.
constexpr QSize readSize{height, width};
// A picture whose header declares more pixels than this (hundreds of times
// what the screen shows) is refused before anything is decoded.
constexpr qint64 maxSourcePixels = 40'000'000;
// Decoding never allocates more than this (MB): a picture that would need
// more is refused as too large.
constexpr int allocationLimitMb = 64;

struct Converted {
    QByteArray binData;
    QByteArray datData;
};

struct Error {
    int code = 0; // 1 unreadable, 2 undecodable, 3 no drawing surface, 4 too large
    QString text;
};

// The picture in `path`, checked by its header's size, then decoded within
// the allocation limit and scaled to `readSize` as it is read.
std::expected<QImage, Error> readPicture(const QString &path);
// readPicture() then convertImage().
std::expected<Converted, Error> convertFile(const QString &path);
std::expected<Converted, Error> convertImage(const QImage &image);
// The 3-byte pixels of `image` rendered to 172 x 320, turned clockwise.
std::expected<QByteArray, Error> renderPixels(const QImage &image);
// One premultiplied pixel's three bytes.
QByteArray pixelBytes(quint8 r, quint8 g, quint8 b, quint8 a);
quint32 byteSum(QByteArrayView bytes);
QByteArray segmentHeader(quint32 payloadLength);

QString unreadableText();
QString undecodableText();
QString noSurfaceText();
QString tooLargeText();

} // namespace PlinketProPicture
