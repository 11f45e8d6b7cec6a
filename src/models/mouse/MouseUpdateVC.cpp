#include "models/mouse/MouseUpdateVC.h"

#include "models/mouse/MouseManager.h"

#include "device/SDeviceType.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "update/UpdateManager.h"
#include "update/views/UpdateTableViewCell.h"

namespace {

constexpr int kCfuOfferSize = 16;

const bool registeredMouseUpdateVC = [] {
    PageFactory::registerPage(QStringLiteral("MouseUpdateVC"), [] { return new MouseUpdateVC; });
    return true;
}();

} // namespace

MouseUpdateVC::MouseUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent)
{
    logsUpdateSteps = true;
    if (UpdateManager *updates = UpdateManager::shared())
        connect(updates, &UpdateManager::progressChanged, this, [](double f) { postProgress(f); });
}

MouseUpdateVC::~MouseUpdateVC() = default;

QString MouseUpdateVC::rowNameFor(DeviceType kind, int edition)
{
    if (kind == DeviceType::MouseAdapter)
        return QStringLiteral("Pavlin Mirel Mouse Receiver");
    if (kind != DeviceType::Mouse)
        return {};
    switch (edition) {
    case 0: return QStringLiteral("Pavlin Mirel Mouse - Xbox Edition");
    case 1: return QStringLiteral("Pavlin Mirel Mouse - Saveth Edition");
    case 3: return QStringLiteral("Pavlin Mirel Mouse - Umbrik Edition");
    default: return {};
    }
}

ImgStatusName MouseUpdateVC::devicePictures(DeviceType kind) const
{
    if (kind == DeviceType::Mouse) {
        const QString n = QStringLiteral("mouse_layer");
        return {n, n, n};
    }
    if (kind == DeviceType::MouseAdapter)
        return {QStringLiteral("鼠标接收器-60"), QStringLiteral("鼠标接收器-100"), QStringLiteral("鼠标接收器-选中")};
    return {};
}

QString MouseUpdateVC::pageTitle(DeviceType kind) const
{
    if (kind == DeviceType::MouseAdapter)
        return L(QStringLiteral("Pavlin Mirel 鼠标接收器"));
    return SDeviceType::displayNameFor(kind, type);
}

QString MouseUpdateVC::rowTitle(DeviceType kind) const { return rowNameFor(kind, type); }

void MouseUpdateVC::showVersionText(const QString &version)
{
    // "V1.05", as every update page writes a version.
    const bool marked = version.startsWith(QLatin1Char('V'));
    detailLb->setText(L(QStringLiteral("当前固件版本")) + (marked ? QString() : QStringLiteral("V")) + version);
}

void MouseUpdateVC::queryVersion()
{
    QPointer<MouseUpdateVC> self(this);
    MouseManager &mouse = MouseManager::shared();
    const DeviceType kind = pageKind();
    if (kind == DeviceType::MouseAdapter) {
        mouse.readReceiverVersion([self, late = m_lateRead](const MouseManager::Result<QString> &v) {
            if (!self) {
                if (!v)
                    late(v.error());
                return;
            }
            if (!v)
                return;
            self->showVersionText(*v);
            self->showPageTitle(L(QStringLiteral("Pavlin Mirel 鼠标接收器")));
        });
        return;
    }
    if (kind != DeviceType::Mouse)
        return;
    mouse.readMouseVersion([self, late = m_lateRead](const MouseManager::Result<QString> &v) {
        if (!self) {
            if (!v)
                late(v.error());
            return;
        }
        if (v)
            self->showVersionText(*v);
    });
    mouse.readMouseType([self, late = m_lateRead](const MouseManager::Result<quint8> &t) {
        if (!self) {
            if (!t)
                late(t.error());
            return;
        }
        if (!t)
            return;
        self->type = *t;
        self->showPageTitle(self->pageTitle(DeviceType::Mouse));
        self->setDatas(self->datas); // the rows take the edition's name
    });
}

std::expected<QList<FirmwareModel>, FirmwareParseError> MouseUpdateVC::splitFile(const QByteArray &file) const
{
    // A CFU image: the offer, then the content. Shorter than an offer, it
    // cannot be one.
    if (file.size() < kCfuOfferSize) {
        FirmwareParseError e;
        e.kind = FirmwareParseError::Kind::insufficientData;
        e.required = kCfuOfferSize;
        e.available = file.size();
        return std::unexpected(e);
    }
    FirmwareModel whole;
    whole.bytes = file;
    return QList<FirmwareModel>{whole};
}

void MouseUpdateVC::fileRefused(const FirmwareParseError &)
{
    debugLog() << "Mouse firmware file shorter than its CFU offer";
}

void MouseUpdateVC::startWriter()
{
    const quint64 run = ++m_run;
    QPointer<MouseUpdateVC> self(this);
    auto done = [self, run](bool success, const QString &message) {
        if (self && run == self->m_run)
            self->cfuEnded(success, message);
    };
    const QByteArray file = firmwareArray.isEmpty() ? QByteArray() : firmwareArray.first().bytes;
    UpdateManager *updates = UpdateManager::shared();
    if (!updates)
        return finishUpdate(false, UpdateManager::failureText());
    if (pageKind() == DeviceType::MouseAdapter)
        updates->updateReceiver(file, done);
    else if (pageKind() == DeviceType::Mouse)
        updates->updateDevice(file, done);
    else
        finishUpdate(false, BlockFirmwareEngine::deviceLostText());
}

void MouseUpdateVC::cfuEnded(bool success, const QString &message)
{
    if (isUpdating())
        finishUpdate(success, success ? UpdateManager::successText() : (message.isEmpty() ? UpdateManager::failureText() : message));
}
