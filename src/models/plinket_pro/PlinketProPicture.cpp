/*
 * Turns a picture file into the bytes the controller's screen stores. convertFile() runs the whole
 * path: readPicture() checks the declared size and decodes at reduced size, renderPixels() turns
 * and packs the pixels, and convertImage() wraps them with tag, length, sum and padding. Failures
 * travel up unchanged as an Error with a code and a text to show.
 */
#include "models/plinket_pro/PlinketProPicture.h"

#include "device/ByteWriter.h"
#include "platform/Logging.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

namespace PlinketProPicture {

QString unreadableText() { return QStringLiteral("无法读取图片文件"); }
QString undecodableText() { return QStringLiteral("无法解码图片"); }
QString noSurfaceText() { return QStringLiteral("无法创建 CGContext"); }
QString tooLargeText() { return QStringLiteral("图片尺寸过大，请选择较小的图片"); }

QByteArray pixelBytes(quint8 r, quint8 g, quint8 b, quint8 a)
{
    QByteArray out(3, '\0');
    // Green's six bits are split over both bytes: its low three go on top of blue here, its high
    // three below red in the next byte. For example r 255, g 156, b 8, a 255 gives E1 FC FF.
    out[0] = char(((g << 3) & 0xE0) | (b >> 3));
    out[1] = char((r & 0xF8) | (g >> 5));
    out[2] = char(a);
    return out;
}

quint32 byteSum(QByteArrayView bytes)
{
    quint32 sum = 0;
    // The cast keeps bytes from 0x80 up positive where char is signed: 0xFF must add 255, not -1.
    for (char c : bytes)
        sum += quint8(c);
    return sum;
}

QByteArray segmentHeader(quint32 payloadLength)
{
    // The four words fill the first 16 of the 28 bytes. The length is that of the padded block,
    // not of the pixels alone.
    ByteWriter w(28);
    w.u32(blockTag);
    w.u32(flashAddress);
    w.u32(payloadLength);
    w.u32(productWord);
    return w.result();
}

std::expected<QByteArray, Error> renderPixels(const QImage &image)
{
    // The source's left edge becomes the top row, its bottom-left corner
    // the top-left corner.
    const QImage turned = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                              .transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    // A picture from readPicture() is 320 x 172 and already fits once turned; any other size is
    // stretched here without keeping its proportions. The last conversion fixes the byte order as
    // R, G, B, A, which the loop below reads by index.
    const QImage surface = turned.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (surface.isNull() || surface.width() != width || surface.height() != height)
        return std::unexpected(Error{3, noSurfaceText()});
    QByteArray out;
    out.reserve(width * height * 3);
    for (int y = 0; y < height; ++y) {
        const uchar *row = surface.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar *p = row + 4 * x;
            out.append(pixelBytes(p[0], p[1], p[2], p[3]));
        }
    }
    return out;
}

std::expected<Converted, Error> convertImage(const QImage &image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::unexpected(Error{2, undecodableText()});
    debugLog() << "1. 预处理图片（统一顺时针旋转90° → 缩放至 " << width << "×" << height << "）";
    debugLog() << "   📏 原始像素: " << image.width() << "×" << image.height();
    const auto pixels = renderPixels(image);
    if (!pixels)
        return std::unexpected(pixels.error());
    QByteArray pixelImage = QByteArray::fromHex("05B00228") + *pixels;
    ByteWriter w;
    w.u32(blockTag);
    w.u32(quint32(pixelImage.size()));
    // The sum covers the four image header bytes and the pixels, but not the tag, the length or
    // the padding.
    w.u32(byteSum(pixelImage));
    QByteArray bin = w.result() + pixelImage;
    // 12 + 165124 = 165136 bytes leave 272 over a multiple of 1024, so 752 bytes of 0xFF bring the
    // block to 165888. The test keeps a block that already fits from growing by a full 1024.
    if (bin.size() % 1024)
        bin.append(QByteArray(1024 - bin.size() % 1024, char(0xFF)));
    Converted c;
    c.datData = segmentHeader(quint32(bin.size())) + bin;
    c.binData = std::move(bin);
    return c;
}

std::expected<QImage, Error> readPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(Error{1, unreadableText()});
    QImageReader reader(&file);
    // In Qt this limit is static: it applies to every QImageReader in the program from here on.
    reader.setAllocationLimit(allocationLimitMb);
    if (!reader.canRead())
        return std::unexpected(Error{1, unreadableText()});
    // The header's size, before any pixel is decoded.
    const QSize declared = reader.size();
    // A header without a size counts as 0 pixels and passes the checks below, leaving only the
    // allocation limit to stop it. The cast comes before the multiplication so that large sides
    // cannot overflow an int.
    const qint64 pixels = declared.isValid() ? qint64(declared.width()) * declared.height() : 0;
    // A format that cannot scale while it decodes holds the whole picture
    // first: it must fit the allocation limit too.
    const bool decodedWhole = !reader.supportsOption(QImageIOHandler::ScaledSize);
    // Counted at 4 bytes a pixel: 6000 x 4000 is 24 million pixels, under maxSourcePixels, but its
    // 96 million bytes exceed 64 MB. It is refused only when the format cannot scale while
    // decoding.
    const bool overLimit = pixels * 4 > qint64(allocationLimitMb) * 1024 * 1024;
    if (pixels > maxSourcePixels || (decodedWhole && overLimit)) {
        debugLog() << "Picture refused:" << path << "declares" << declared.width() << "x" << declared.height();
        return std::unexpected(Error{4, tooLargeText()});
    }
    reader.setScaledSize(readSize);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        // A format decoded whole before it is scaled meets the allocation
        // limit: that picture is too large, not broken.
        if (overLimit)
            return std::unexpected(Error{4, tooLargeText()});
        return std::unexpected(Error{2, undecodableText()});
    }
    return image;
}

std::expected<Converted, Error> convertFile(const QString &path)
{
    const auto image = readPicture(path);
    if (!image)
        return std::unexpected(image.error());
    auto converted = convertImage(*image);
    if (converted) {
        debugLog() << "✅ 转换完成！" << "输入：" << path << "binData 大小：" << converted->binData.size() << " bytes"
                   << "datData 大小：" << converted->datData.size() << " bytes";
    }
    return converted;
}

} // namespace PlinketProPicture
