#pragma once

#include "app/DeviceHubPort.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class KImageView;
class KNewVersionImgButton;
class KTextImgButton;

// The card under the home page's device picture: up to four image-and-title
// buttons (configuration, firmware, settings and, by model, a platform
// choice, calibration or super accessories), the new-version badge on the
// firmware button and a row of battery and connection indicators. It only
// lays out and labels its views; the home page wires and feeds it.
//
// The layout follows the kind of device the hub addresses now
// (connectedDevice), not the model's own kind.
class RootConfigView : public QWidget
{
    Q_OBJECT
public:
    explicit RootConfigView(DeviceHubPort *hub = nullptr, QWidget *parent = nullptr);

    KTextImgButton *configBtn;
    KTextImgButton *configBtn1;
    KTextImgButton *upgradeBtn;
    KTextImgButton *setBtn;
    KNewVersionImgButton *newVersion;
    QWidget *lineView;
    QWidget *rightLineView;
    HomeEntry model;
    KImageView *batteryImg;
    KImageView *usbImg;
    QLabel *batteryLb;
    QWidget *indicatorRow = nullptr;

    struct ButtonSet {
        QList<KTextImgButton *> buttons;
        QStringList titles;
        QStringList images;
    };

    // Stores the model and lays the buttons out (queued).
    void update(const HomeEntry &entry);
    // Indicator rows (queued): numeric battery, pictorial battery,
    // connection only.
    void showBatteryLevel(int level, bool isUSB);
    void showBatteryIcon(int level, bool isUSB);
    void showConnection(bool isUSB);
    void configureButtons();
    ButtonSet buttonSet(const HomeEntry &entry) const;
    // Relabels the buttons after a language change (the card's own entry).
    void resetButtons();

    // Width of a card with `n` buttons and `gap` points between them.
    static int cardWidth(int n, int gap = 30) { return n <= 0 ? 0 : 140 * n + gap * (n - 1); }
    // Width the buttons of `set` take once laid out (the gaps before a
    // configuration or settings button are wider).
    static int laidOutWidth(const ButtonSet &set);

    // Name of the picture shown in the battery / connection slots.
    QString batteryImageName() const { return m_batteryImage; }
    QString connectionImageName() const { return m_usbImage; }

private:
    void layoutButtons(const ButtonSet &set);
    void newRow(int spacing, bool removeOld);
    void setBatteryImage(const QString &name);
    void setUsbImage(const QString &name, int w, int h);

    QPointer<DeviceHubPort> m_hub;
    QString m_batteryImage;
    QString m_usbImage;
};
