/*
 * Fits the SNorrow keyboard's firmware page to the Tamsk keyboard, mouse and adapter, each in its
 * normal and its boot loader kind. The device kind decides everything: the pictures, the version
 * query, the firmware segments taken from a file, and the objects that receive replies and write
 * the firmware. Pictures and segments first fold a boot kind into its normal kind; the version
 * query does not, because boot loaders are asked differently.
 */
#include "models/tamsk/STamskKeyBoardUpdateVC.h"

#include "kit/PageFactory.h"
#include "models/tamsk/TamskDataManagers.h"
#include "models/tamsk/TamskFirmwareUpdate.h"
#include "models/tamsk_mouse/TamskMouseData.h"

namespace {

// Decides for both repliesFor and updateFor, so the reply source and the writer of one device come
// from the same side, mouse or keyboard. The adapter kinds count as keyboard.
bool isTamskMouseKind(DeviceType kind)
{
    return kind == DeviceType::S_TamskMouse || kind == DeviceType::S_TamskMouseBoot;
}

} // namespace

void STamskKeyBoardUpdateVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("STamskKeyBoardUpdateVC"), [] { return new STamskKeyBoardUpdateVC; });
}

STamskKeyBoardUpdateVC::STamskKeyBoardUpdateVC(QWidget *parent) : SNorrowKBUpdateVC(parent)
{
    setObjectName(QStringLiteral("STamskKeyBoardUpdateVC"));
}

bool STamskKeyBoardUpdateVC::servesTamskKind(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_TamskKB:
    case DeviceType::S_TamskKBBoot:
    case DeviceType::S_TamskMouse:
    case DeviceType::S_TamskMouseBoot:
    case DeviceType::S_TamskKBAdapter:
    case DeviceType::S_TamskKBAdapterBoot:
        return true;
    default:
        return false;
    }
}

// A device in its boot loader takes the same firmware as in normal use, so S_TamskMouseBoot
// becomes S_TamskMouse. A kind without a boot mapping comes back unchanged, so folding twice does
// no harm.
DeviceType STamskKeyBoardUpdateVC::tamskFirmwareKindFor(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_TamskKBBoot: return DeviceType::S_TamskKB;
    case DeviceType::S_TamskMouseBoot: return DeviceType::S_TamskMouse;
    case DeviceType::S_TamskKBAdapterBoot: return DeviceType::S_TamskKBAdapter;
    default: return kind;
    }
}

ImgStatusName STamskKeyBoardUpdateVC::tamskRowPicturesFor(DeviceType kind)
{
    // The keyboard and the adapter borrow the pictures of their SNorrow counterparts, while the
    // mouse uses one picture for all three places.
    switch (tamskFirmwareKindFor(kind)) {
    case DeviceType::S_TamskKB: return rowPicturesFor(DeviceType::S_NorrowKeyBoard);
    case DeviceType::S_TamskKBAdapter: return rowPicturesFor(DeviceType::S_NorrowKeyBoardReceiver);
    case DeviceType::S_TamskMouse: {
        const QString name = QStringLiteral("mouse_layer");
        return {name, name, name};
    }
    default: return rowPicturesFor(kind);
    }
}

QByteArray STamskKeyBoardUpdateVC::tamskVersionQueryFor(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_TamskKB: return QByteArray::fromHex("818521");
    // The boot loaders take 05 alone; the mouse is asked in its update
    // framing (81 05 on its cable, 81 45 behind the adapter).
    case DeviceType::S_TamskKBBoot:
    case DeviceType::S_TamskMouseBoot:
    case DeviceType::S_TamskKBAdapterBoot: return QByteArray::fromHex("0521");
    case DeviceType::S_TamskKBAdapter: return QByteArray::fromHex("810521");
    case DeviceType::S_TamskMouse: {
        const QByteArray query = QByteArray::fromHex("21");
        return STamskMouseUpdateManager::prefixFor(kind, query) + query;
    }
    // An empty array means there is no version query for this kind.
    default: return {};
    }
}

// The product id looked for in segment headers. 0 stands for a kind with no Tamsk firmware, and
// segmentsOf relies on that to select nothing.
quint32 STamskKeyBoardUpdateVC::segmentPidFor(DeviceType kind)
{
    switch (tamskFirmwareKindFor(kind)) {
    case DeviceType::S_TamskKB: return 0x205A;
    case DeviceType::S_TamskMouse: return 0x205D;
    case DeviceType::S_TamskKBAdapter: return 0x2060;
    default: return 0;
    }
}

// Keeps file order and skips segments without a header. For S_TamskMouseBoot the id is 0x205D, so
// from a file with segments 0x205A and 0x205D only the second is returned. The test for 0 keeps an
// unknown kind from matching a header whose id is 0.
QList<FirmwareModel> STamskKeyBoardUpdateVC::segmentsOf(DeviceType kind, const QList<FirmwareModel> &all)
{
    // A file may carry the images of several Tamsk devices: a device takes
    // only those that name it.
    const quint32 pid = segmentPidFor(kind);
    QList<FirmwareModel> out;
    for (const FirmwareModel &segment : all)
        if (pid != 0 && segment.header && segment.header->pid == pid)
            out.append(segment);
    return out;
}

SNorrowKBDataManager *STamskKeyBoardUpdateVC::repliesFor(DeviceHub *hub, DeviceType kind) const
{
    return isTamskMouseKind(kind) ? STamskMouseDataManager::of(hub) : STamskDataManager::of(hub);
}

SNorrowKBFirmwareUpdate *STamskKeyBoardUpdateVC::updateFor(DeviceHub *hub, DeviceType kind)
{
    return isTamskMouseKind(kind) ? STamskMouseUpdateManager::of(hub) : STamskUpdateManager::of(hub);
}
