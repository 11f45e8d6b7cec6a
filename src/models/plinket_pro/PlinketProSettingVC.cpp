/*
 * Builds a settings page with two cards, one for the picture on the controller's screen and one
 * for the factory reset, and registers it with PageFactory. A picture goes from chooseImage
 * through loadSelectedImage, which keeps the decoded image, to syncClicked, which converts it and
 * starts the upload; uploadFinished closes that path. The selected path decides whether syncing is
 * possible, and m_waiting records whether this page has the shared wait message up. Dialogs and
 * transfers answer through callbacks, which can run after the page is gone, so they hold it
 * through a QPointer.
 */
#include "models/plinket_pro/PlinketProSettingVC.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/PlinketProPicture.h"
#include "models/plinket_pro/PlinketProPictureUpload.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "kit/PageFactory.h"
#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>

namespace {

constexpr int kCardWidth = 768;
constexpr QSize kButton(100, 36);
// Fills the cards and also a disabled dark button, so on a card a disabled button shows only its
// grey label.
const QColor kCard(0x2B, 0x2B, 0x2B);

// The size is in pixels because layoutCards gives the labels fixed pixel heights. The parent owns
// the label.
QLabel *plinketProMakeLabel(const QString &text, int px, const QString &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color));
    return l;
}

QWidget *makeCard(QWidget *parent)
{
    auto *card = new KLayerView(parent);
    card->setBackgroundColor(kCard);
    card->setCornerRadius(8);
    return card;
}

// Returns at once; `chosen` runs later, and not at all when the user cancels. With `page` as the
// connection's context, nothing is called once the page is destroyed. The filter is built from
// allowedSuffixes, giving "(*.png *.jpg *.jpeg *.bmp *.heic)" after the translated word.
void openPictureDialog(QWidget *page, std::function<void(const QString &)> chosen)
{
    QStringList patterns;
    for (const QString &s : PlinketProSettingVC::allowedSuffixes())
        patterns << QStringLiteral("*.") + s;
    auto *dialog = new QFileDialog(page, L(QStringLiteral("选择一张照片")), AppPaths::documentsDir(),
                                   L(QStringLiteral("图片")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                                       + QStringLiteral(")"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, page, [chosen](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

// The initialiser runs for its side effect, before any page is asked for by name; the bool only
// gives it something to initialise.
const bool registeredPlinketProSettingVC = [] {
    PageFactory::registerPage(QStringLiteral("PlinketProSettingVC"), [] { return new PlinketProSettingVC; });
    return true;
}();

} // namespace

// ---- Dark button ----

PlinketProDarkButton::PlinketProDarkButton(const QString &title, const QColor &textColor, QWidget *parent)
    : BaseButton(parent), m_textColor(textColor)
{
    m_bg = new KLayerView(this);
    m_bg->setCornerRadius(6);
    // The background and the label in it cover the whole button, so without this they would take
    // the mouse events meant for the button.
    m_bg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label = new QLabel(title, m_bg);
    QFont f = m_label->font();
    f.setPixelSize(14);
    m_label->setFont(f);
    m_label->setAlignment(Qt::AlignCenter);
    // The label already has this text; the call is needed for the accessible name.
    setTitle(title);
    setFocusPolicy(Qt::StrongFocus);
    updateAppearance();
}

void PlinketProDarkButton::setTitle(const QString &title)
{
    m_label->setText(title);
    setAccessibleName(title);
}

// Keeps a flag of its own and leaves QWidget's enabled state alone. clickGate and the hover
// handlers read the flag, so they and the colours change together.
void PlinketProDarkButton::setEnabledButton(bool on)
{
    m_enabled = on;
    updateAppearance();
}

void PlinketProDarkButton::updateAppearance()
{
    m_bg->setBackgroundColor(m_enabled ? QColor(0x3A, 0x3A, 0x3A) : kCard);
    Kit::setTextColor(m_label, m_enabled ? m_textColor : QColor(0x66, 0x66, 0x66));
}

void PlinketProDarkButton::hoverEnter()
{
    if (m_enabled)
        m_bg->setBackgroundColor(QColor(0x4A, 0x4A, 0x4A));
}

void PlinketProDarkButton::hoverLeave()
{
    if (m_enabled)
        m_bg->setBackgroundColor(QColor(0x3A, 0x3A, 0x3A));
}

// Neither child is in a layout, so both are sized here. The label is a child of the background and
// takes its rectangle in the background's coordinates.
void PlinketProDarkButton::resizeEvent(QResizeEvent *event)
{
    BaseButton::resizeEvent(event);
    m_bg->setGeometry(rect());
    m_label->setGeometry(m_bg->rect());
}

// ---- Page ----

QStringList PlinketProSettingVC::allowedSuffixes()
{
    // Lower case and without the dot, because loadSelectedImage lowers a file's suffix before
    // looking it up: "Photo.JPG" is matched as "jpg".
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
            QStringLiteral("heic")};
}

// A bare header: command 0x125 with no payload, hence a zero size and a zero checksum.
QByteArray PlinketProSettingVC::factoryResetPacket() { return PlinketProWire::header(0x125, 0, 0, 0, 0, 0); }

// m_upload is built from m_config's transport, so m_config must stay declared before m_upload in
// the class: members are initialised in declaration order.
PlinketProSettingVC::PlinketProSettingVC(PlinketProConfigManager *config, QWidget *parent)
    : BaseVC(parent), m_config(config ? config : &PlinketProConfigManager::shared()),
      m_upload(std::make_unique<PlinketProPictureUpload>(m_config->transport()))
{
    // Held weakly, so the page does not keep a controller alive. Without a hub it stays empty, and
    // a factory reset then reports that there is no device.
    if (DeviceHub *hub = m_config->transport()->hub())
        m_controller = hub->connectedGamepadDevice;
    fileChooser = openPictureDialog;
    setupUI();
    connect(m_upload.get(), &PlinketProPictureUpload::progressChanged, this, [](double fraction) {
        // The fraction runs from 0 to 1 and the logged percentage is cut, not rounded: 0.256 logs
        // 25%.
        debugLog() << "上传进度: " << int(fraction * 100) << "%";
        Hud::shared()->setTextProgress(fraction);
    });
}

// The wait message belongs to the shared Hud, which outlives the page; left up, it would stay with
// nobody to take it down.
PlinketProSettingVC::~PlinketProSettingVC()
{
    if (m_waiting)
        Hud::shared()->hideText();
}

// Creates the widgets once, with empty texts. refreshUI comes last because it writes to them and
// then lays them out, so all of them must exist by then.
void PlinketProSettingVC::setupUI()
{
    // Without this the palette's black window colour would not be painted on a child widget.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    backBtn = new KBackTextImgButton(this);
    backBtn->setObjectName(QStringLiteral("plinketProSettingBack"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->applyEnabled();
    backBtn->clickHandle = [this] { dismiss(); };
    titleLabel = plinketProMakeLabel(QString(), 32, QStringLiteral("#FFFFFF"), this);
    titleLabel->setAlignment(Qt::AlignCenter);
    // The title spans the page's width, over the back button's word: the
    // click there is the button's.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    bgCard = makeCard(this);
    m_bgTitle = plinketProMakeLabel(QString(), 16, QStringLiteral("#FFFFFF"), bgCard);
    bgPreviewImageView = new KImageView(bgCard);
    bgPreviewImageView->setObjectName(QStringLiteral("plinketProPreview"));
    // Created after the picture preview and given the same rectangle, so the frame is stacked
    // above it.
    frontPreviewImageView = new KImageView(QStringLiteral("plinketPro_clear"), bgCard);
    frontPreviewImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    bgHintLabel = plinketProMakeLabel(QString(), 13, QStringLiteral("#939393"), bgCard);
    bgHintLabel->setWordWrap(true);
    selectBtn = new PlinketProDarkButton(QString(), Qt::white, bgCard);
    selectBtn->clickHandle = [this] { chooseImage(); };
    syncBtn = new PlinketProDarkButton(QString(), Qt::white, bgCard);
    syncBtn->clickHandle = [this] { syncClicked(); };
    // Nothing is selected yet; loadSelectedImage turns the button on.
    syncBtn->setEnabledButton(false);
    resetBtn = new PlinketProDarkButton(QString(), QColor(0xFF, 0x7E, 0x76), bgCard);
    resetBtn->clickHandle = [this] { resetClicked(); };

    factoryCard = makeCard(this);
    m_factoryTitle = plinketProMakeLabel(QString(), 16, QStringLiteral("#FFFFFF"), factoryCard);
    m_factoryDesc = plinketProMakeLabel(QString(), 14, QStringLiteral("#BBBBBB"), factoryCard);
    m_factoryList = plinketProMakeLabel(QString(), 14, QStringLiteral("#BBBBBB"), factoryCard);
    restoreBtn = new PlinketProDarkButton(QString(), QColor(0xFF, 0x7E, 0x76), factoryCard);
    restoreBtn->clickHandle = [this] { restoreClicked(); };

    setTabOrder(backBtn, selectBtn);
    setTabOrder(selectBtn, syncBtn);
    setTabOrder(syncBtn, resetBtn);
    setTabOrder(resetBtn, restoreBtn);
    // At this size the cards have 66 pixels on either side, and the lower one ends at y 543,
    // inside the 560.
    setMinimumSize(900, 560);
    refreshUI();
}

// Holds the page's fixed texts in one place, so it can be run again to translate them anew. The
// layout follows at the end.
void PlinketProSettingVC::refreshUI()
{
    backBtn->textField->setText(L(QStringLiteral("主页")));
    backBtn->setAccessibleName(L(QStringLiteral("主页")));
    titleLabel->setText(L(QStringLiteral("设置")));
    m_bgTitle->setText(L(QStringLiteral("自定义背景")));
    bgHintLabel->setText(L(QStringLiteral("*仅支持png、jpg格式的图片，大小不能超过2M")));
    selectBtn->setTitle(L(QStringLiteral("选择")));
    syncBtn->setTitle(L(QStringLiteral("同步")));
    resetBtn->setTitle(L(QStringLiteral("重置")));
    m_factoryTitle->setText(L(QStringLiteral("恢复出厂设置")));
    m_factoryDesc->setText(L(QStringLiteral("此操作将会清除以下内容并重启设备：")));
    m_factoryList->setText(L(QStringLiteral("1. 所有配置文件\n2. 蓝牙配对\n3. 其他所有设置")));
    restoreBtn->setTitle(L(QStringLiteral("恢复")));
    layoutCards();
}

void PlinketProSettingVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutCards();
}

// Places everything by hand, each item from the one above it. QRect::bottom() is top + height - 1,
// so a gap comes out one pixel smaller than the number added: the title covers y 42 to 81 and the
// first card starts at 81 + 48 = 129, which leaves 47 free rows.
void PlinketProSettingVC::layoutCards()
{
    backBtn->setGeometry(0, 0, 80, 80);
    titleLabel->setGeometry(0, 62 - 20, width(), 40);
    const int left = (width() - kCardWidth) / 2;
    bgCard->setGeometry(left, titleLabel->geometry().bottom() + 48, kCardWidth, 220);
    m_bgTitle->setGeometry(24, 20, 400, 22);
    // Both previews share this rectangle, x 24 to 263 and y 57 to 185 in the card; the hint and
    // the two buttons beside it start at x 287.
    const QRect preview(24, m_bgTitle->geometry().bottom() + 16, 240, 129);
    bgPreviewImageView->setGeometry(preview);
    frontPreviewImageView->setGeometry(preview);
    bgHintLabel->setGeometry(preview.right() + 24, preview.top(), 300, 36);
    selectBtn->setGeometry(QRect(QPoint(preview.right() + 24, bgHintLabel->geometry().bottom() + 24), kButton));
    syncBtn->setGeometry(QRect(QPoint(selectBtn->x(), selectBtn->geometry().bottom() + 12), kButton));
    resetBtn->setGeometry(QRect(QPoint(kCardWidth - 24 - kButton.width(), (220 - kButton.height()) / 2), kButton));

    // The first card ends at 129 + 220 - 1 = 348, so this one starts at 364.
    factoryCard->setGeometry(left, bgCard->geometry().bottom() + 16, kCardWidth, 180);
    m_factoryTitle->setGeometry(24, 20, 400, 22);
    m_factoryDesc->setGeometry(24, m_factoryTitle->geometry().bottom() + 16, 500, 20);
    m_factoryList->setGeometry(24, m_factoryDesc->geometry().bottom() + 8, 500, 60);
    restoreBtn->setGeometry(QRect(QPoint(kCardWidth - 24 - kButton.width(), (180 - kButton.height()) / 2), kButton));
}

void PlinketProSettingVC::chooseImage()
{
    if (!fileChooser)
        return;
    // The chooser may answer long after this call returns, when the page may be gone.
    QPointer<PlinketProSettingVC> self(this);
    fileChooser(this, [self](const QString &path) {
        if (self)
            self->loadSelectedImage(path);
    });
}

// The suffix is tested here too, since a replaced fileChooser need not filter. Both checks come
// before any member is written, so a refused file leaves the earlier selection and its preview in
// place.
bool PlinketProSettingVC::loadSelectedImage(const QString &path)
{
    if (!allowedSuffixes().contains(QFileInfo(path).suffix().toLower()))
        return false;
    // Read once, already at the screen's size: the preview shows what the
    // controller will, and syncing converts this same image.
    const auto image = PlinketProPicture::readPicture(path);
    if (!image) {
        // Only error code 4 is shown to the user; the other read errors just return false.
        if (image.error().code == 4)
            showAlert(L(image.error().text));
        return false;
    }
    selectedImagePath = path;
    selectedImage = *image;
    bgPreviewImageView->setPixmap(QPixmap::fromImage(*image));
    // During an upload the button stays off; setWaiting(false) turns it on at the end, because a
    // path is now set.
    syncBtn->setEnabledButton(!isUploading());
    debugLog() << "PlinketProSettingVC - 已选择图片预览";
    return true;
}

bool PlinketProSettingVC::isUploading() const { return m_upload->isBusy(); }

// Switches the message, the flag the destructor reads and the sync button together, so each wait
// that is begun must be ended through here.
void PlinketProSettingVC::setWaiting(bool on)
{
    m_waiting = on;
    if (on)
        Hud::shared()->showText(L(QStringLiteral("请稍候...")), this);
    else
        Hud::shared()->hideText();
    // When the wait ends, the button comes back only if a picture is still selected.
    syncBtn->setEnabledButton(!on && selectedImagePath.has_value());
}

void PlinketProSettingVC::syncClicked()
{
    if (isUploading())
        return;
    if (!selectedImagePath)
        return showAlert(L(QStringLiteral("请先选择一张图片")));
    // Put up before the conversion, which runs inside this call; a failed conversion must take it
    // down again before the alert.
    setWaiting(true);
    const auto converted = PlinketProPicture::convertImage(selectedImage);
    if (!converted) {
        debugLog() << "错误: " << converted.error().text;
        setWaiting(false);
        return showAlert(L(QStringLiteral("转换失败: ")) + L(converted.error().text));
    }
    debugLog() << "binData: " << converted->binData.size() << " bytes, datData: " << converted->datData.size()
               << " bytes";
    QPointer<PlinketProSettingVC> self(this);
    // Shared with the callback, which can run before start returns. It separates a refusal the
    // callback has already reported from a silent one, so the same failure is not shown twice.
    auto told = std::make_shared<bool>(false);
    // If the controller is gone, lock() gives a null pointer and start receives that.
    const bool started = m_upload->start(
        converted->binData,
        [self, told](bool success, const QString &message) {
            *told = true;
            if (self)
                self->uploadFinished(success, message);
        },
        m_controller.lock());
    if (!started && !*told)
        uploadFinished(false, PlinketProDataManager::noDeviceText());
    else
        syncBtn->setEnabledButton(false);
}

// Takes the wait message down before showing the result. The signal goes out last, when the page's
// state is settled; `message` is used only on failure.
void PlinketProSettingVC::uploadFinished(bool ok, const QString &message)
{
    debugLog() << (ok ? QStringLiteral("上传成功") : QStringLiteral("上传失败: ") + message);
    setWaiting(false);
    if (ok)
        Hud::shared()->showToast(L(PlinketProPictureUpload::successText()), this);
    else
        showAlert(L(QStringLiteral("上传失败: ")) + L(message));
    emit uploadEnded(ok);
}

void PlinketProSettingVC::resetClicked()
{
    QPointer<PlinketProSettingVC> self(this);
    showConfirm(L(QStringLiteral("重置自定义背景")), [self] {
        // Checked when the user confirms, not at the click: by then the page may be gone or an
        // upload may be running.
        if (!self || self->isUploading())
            return;
        // Path, image, preview and button are cleared together, because syncClicked judges by the
        // path alone. This happens before the controller is asked, so a failed erase brings an
        // alert but not the old selection.
        self->selectedImagePath.reset();
        self->selectedImage = QImage();
        self->bgPreviewImageView->setPixmap(QPixmap());
        self->syncBtn->setEnabledButton(false);
        PlinketProPictureUpload::clear(
            *self->m_config,
            [self](const auto &r) {
                if (self && !r)
                    self->showAlert(L(r.error()));
            },
            self->m_controller.lock());
    });
}

void PlinketProSettingVC::restoreClicked()
{
    QPointer<PlinketProSettingVC> self(this);
    showConfirm(L(QStringLiteral("恢复出厂设置")), [self] {
        if (!self)
            return;
        // The page's controller clears itself and restarts; its answer says
        // nothing more. Gone, nothing is sent and the page says so.
        const std::shared_ptr<GamepadDevice> controller = self->m_controller.lock();
        // Both tests are needed: someone else may still hold the object of a controller that has
        // been removed.
        if (!controller || controller->isRemoved())
            return self->showAlert(L(PlinketProDataManager::noDeviceText()));
        self->m_config->transport()->sendTo(controller, factoryResetPacket(), PlinketProDataManager::Config, true,
                                            [](const auto &) {});
    });
}

// Returns at once. The action is moved into the alert's handler and runs only on confirmation;
// cancelling runs nothing.
void PlinketProSettingVC::showConfirm(const QString &message, std::function<void()> onConfirm)
{
    auto *alert = new KCustomAlertView(message, L(QStringLiteral("确认")), L(QStringLiteral("取消")), this);
    alert->setObjectName(QStringLiteral("plinketProConfirm"));
    alert->clickHandle = [onConfirm = std::move(onConfirm)](bool confirmed) {
        if (confirmed)
            onConfirm();
    };
    alert->show();
    alert->raise();
}

// Does not block: the box opens, the signal follows and the caller goes on. Callers pass text that
// is already translated.
void PlinketProSettingVC::showAlert(const QString &text)
{
    m_lastAlert = text;
    auto *box = new QMessageBox(QMessageBox::Warning, L(QStringLiteral("提示")), text, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("plinketProAlert"));
    // Added by hand, with NoButton above, so that its caption comes from the page's own
    // translations.
    box->addButton(L(QStringLiteral("确定")), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    emit alertShown(text);
}
