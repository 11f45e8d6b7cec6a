#pragma once

#include "kit/BaseVC.h"
#include "kit/BaseButton.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

#include <optional>

class GamepadDevice;
class KBackTextImgButton;
class KImageView;
class KLayerView;
class PlinketProConfigManager;
class PlinketProPictureUpload;
class QLabel;

// A dark button of the PlinketPro settings page; a disabled one is grey
// (#666666 on #2B2B2B), ignores clicks and does not light up.
class PlinketProDarkButton : public BaseButton
{
    Q_OBJECT
public:
    PlinketProDarkButton(const QString &title, const QColor &textColor, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    bool isEnabledButton() const { return m_enabled; }
    void setEnabledButton(bool on);
    QLabel *label() const { return m_label; }
    KLayerView *background() const { return m_bg; }

protected:
    bool clickGate() const override { return m_enabled; }
    void hoverEnter() override;
    void hoverLeave() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateAppearance();
    QLabel *m_label;
    KLayerView *m_bg;
    QColor m_textColor;
    bool m_enabled = true;
};

// The PlinketPro settings page: a picture of the user's for the
// controller's screen (chosen, previewed under the screen frame, converted
// and uploaded with "同步", or erased on the controller with "重置"), and the
// controller's factory reset ("恢复"). Erase and reset run only after the
// user confirms. While a picture uploads the wait message covers the page
// and "同步" is disabled; every end of the upload takes the message away,
// and a failure is shown.
class PlinketProSettingVC : public BaseVC
{
    Q_OBJECT
public:
    // `config` nullptr: the program's configuration manager and transport.
    explicit PlinketProSettingVC(PlinketProConfigManager *config = nullptr, QWidget *parent = nullptr);
    ~PlinketProSettingVC() override;

    void refreshUI() override;

    KBackTextImgButton *backBtn;
    QLabel *titleLabel;
    QWidget *bgCard;
    KImageView *bgPreviewImageView;
    KImageView *frontPreviewImageView;
    QLabel *bgHintLabel;
    PlinketProDarkButton *selectBtn;
    PlinketProDarkButton *syncBtn;
    PlinketProDarkButton *resetBtn;
    QWidget *factoryCard;
    PlinketProDarkButton *restoreBtn;
    std::optional<QString> selectedImagePath;
    QImage selectedImage; // read once at the screen's size, converted on sync

    // Opens the file chooser over the page; replaceable (tests).
    std::function<void(QWidget *page, std::function<void(const QString &)> chosen)> fileChooser;
    static QStringList allowedSuffixes();

    void chooseImage();
    // Loads `path` as the picture to send; false (nothing changes) when it
    // is not a picture of an allowed type.
    bool loadSelectedImage(const QString &path);
    void syncClicked();
    void resetClicked();
    void restoreClicked();
    bool isUploading() const;
    bool isWaiting() const { return m_waiting; }
    // The last message shown in an alert.
    QString lastAlert() const { return m_lastAlert; }
    PlinketProPictureUpload *upload() const { return m_upload.get(); }

    static QByteArray factoryResetPacket();

signals:
    void alertShown(const QString &text);
    void uploadEnded(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUI();
    void layoutCards();
    void showAlert(const QString &text);
    void showConfirm(const QString &message, std::function<void()> onConfirm);
    void uploadFinished(bool ok, const QString &message);
    void setWaiting(bool on);

    PlinketProConfigManager *m_config;
    // The controller the page was opened for: its picture and its factory
    // reset go there, whichever card is shown by then.
    std::weak_ptr<GamepadDevice> m_controller;
    std::unique_ptr<PlinketProPictureUpload> m_upload;
    QLabel *m_bgTitle;
    QLabel *m_factoryTitle;
    QLabel *m_factoryDesc;
    QLabel *m_factoryList;
    bool m_waiting = false;
    QString m_lastAlert;
};
