#pragma once

#include "device/KeyboardMapping.h"
#include "gamepad/KSaveGamepadData.h"
#include "keyboard/views/KeyboardKeyPicture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class DeviceHub;
class KLayerView;
class QLabel;
class QObject;

// What every keyboard key picture shares: the hint labels, the highlight
// and the dark cover it keeps as subviews, the order in which it shows the
// wireless accessories, and how it takes in the keyboard's answer to the
// accessory index query (0x19). The Trevel key picture is built on these;
// the SNorrow, Tamsk and Pavlin pictures call them. Stateless; the views
// are made on the caller's thread, which is the GUI thread.
//
// An instance is the Trevel keyboard picture of the function page: its keys
// with their assignments, the accessory cards, hover texts and the selected
// key (KeyboardKeyPicture), the artwork at the page's left edge.
class STrevelKbDownView : public KeyboardKeyPicture
{
    Q_OBJECT
public:
    explicit STrevelKbDownView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    // The picture of the keyboard `data` speaks for (a page's own).
    STrevelKbDownView(std::unique_ptr<KeyPictureData> data, QWidget *parent);
    ~STrevelKbDownView() override;

    // Labels: left-aligned, 12 pt, clear, no border, not editable, zero
    // frame, unplaced; their first text as given here (the pictures
    // localise some later).
    // "··· 选择超级按键接口", white.
    static QLabel *makeChooseSuperKeyPortLabel();
    // "··· 选择你要配置的超级按键", white.
    static QLabel *makeChooseSuperKeyLabel();
    // "按下超级按键，观察高亮识别接口", "#DB9B34".
    static QLabel *makeSuperKeyHintLabel();
    // "按下配置键启用配置", "#DB9B34".
    static QLabel *makeConfigKeyHintLabel();
    // Hidden, corner radius 16, "#80D5FF" at alpha 0.5.
    static KLayerView *makeHighlightView();
    // Shown, corner radius 1, black at alpha 0.6.
    static KLayerView *makeCoverView();

    // Connected accessories (connectStatus not 0) first; a stable sort, so
    // each group keeps its order.
    static void sortConnectedFirst(QList<QUORL_KEYBOARD_MAPPING_INFO> &records);

    // `records` with the index answer applied: record i takes the i-th
    // 3-byte group of `payload` as realIndex, playIndex and bettary; a last
    // group of fewer than 3 bytes is dropped, and a record without a group
    // keeps its values.
    static QList<QUORL_KEYBOARD_MAPPING_INFO> withKeyIndexes(const QByteArray &payload,
                                                             const QList<QUORL_KEYBOARD_MAPPING_INFO> &records);
    // Stores withKeyIndexes(payload, records) in `store` (the list of
    // accessories the pages share) at once, on the answering thread, then
    // queues `refresh` on `view`'s thread; nothing is queued once the view
    // is gone.
    static void applyKeyData(const QByteArray &payload, const QList<QUORL_KEYBOARD_MAPPING_INFO> &records,
                             QList<QUORL_KEYBOARD_MAPPING_INFO> &store, QObject *view,
                             std::function<void()> refresh);

protected:
    bool centredArtwork() const override { return false; }
    QString hiddenLegendWord() const override { return QStringLiteral("超级按键"); }
};
