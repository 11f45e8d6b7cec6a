/*
 * Supplies the labels and overlay views used by the keyboard pictures, orders the accessory list,
 * and merges the keyboard's index answer into it. The label and view makers differ only in text,
 * colour, radius and visibility, and share two local helpers. For an index answer, applyKeyData()
 * builds the merged list with withKeyIndexes(), stores it and only then queues the redraw, so the
 * redraw finds the new values. Both constructors finish by calling build().
 */
#include "keyboard/views/STrevelKbDownView.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"

#include <QLabel>
#include <QMetaObject>

#include <algorithm>

namespace {

// The label has no parent, so it belongs to the caller until it is put into a widget. The text is
// decoded as UTF-8 because the hints are Chinese; the colour string is plain ASCII.
QLabel *hintLabel(const char *text, const char *colour)
{
    auto *label = new QLabel(QString::fromUtf8(text));
    label->setGeometry(0, 0, 0, 0);
    label->setFont(Kit::systemFont(12));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFrameShape(QFrame::NoFrame);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    Kit::setTextColor(label, colorFromHexString(QString::fromLatin1(colour)));
    return label;
}

KLayerView *roundedView(const QColor &background, double radius, bool visible)
{
    // Made without a parent, so the caller owns the view until it is placed in a picture.
    auto *view = new KLayerView(nullptr, true);
    view->setGeometry(0, 0, 0, 0);
    view->setCornerRadius(radius);
    view->setBackgroundColor(background);
    // A shown view appears with the picture it is put into; a hidden one
    // stays hidden until the picture shows it.
    if (!visible)
        view->hide();
    return view;
}

} // namespace

QLabel *STrevelKbDownView::makeChooseSuperKeyPortLabel()
{
    return hintLabel("··· 选择超级按键接口", "#FFFFFF");
}

QLabel *STrevelKbDownView::makeChooseSuperKeyLabel()
{
    return hintLabel("··· 选择你要配置的超级按键", "#FFFFFF");
}

QLabel *STrevelKbDownView::makeSuperKeyHintLabel()
{
    return hintLabel("按下超级按键，观察高亮识别接口", "#DB9B34");
}

QLabel *STrevelKbDownView::makeConfigKeyHintLabel()
{
    return hintLabel("按下配置键启用配置", "#DB9B34");
}

KLayerView *STrevelKbDownView::makeHighlightView()
{
    return roundedView(colorFromHexString(QStringLiteral("#80D5FF"), 0.5), 16, false);
}

KLayerView *STrevelKbDownView::makeCoverView()
{
    return roundedView(withAlpha(Qt::black, 0.6), 1, true);
}

void STrevelKbDownView::sortConnectedFirst(QList<QUORL_KEYBOARD_MAPPING_INFO> &records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const QUORL_KEYBOARD_MAPPING_INFO &a, const QUORL_KEYBOARD_MAPPING_INFO &b) {
                         // Any non-zero status counts the same, so two connected records compare
                         // as equal and keep their order. Statuses 0, 2, 1, 0 become 2, 1, 0, 0.
                         return a.connectStatus != 0 && b.connectStatus == 0;
                     });
}

QList<QUORL_KEYBOARD_MAPPING_INFO> STrevelKbDownView::withKeyIndexes(const QByteArray &payload,
                                                                     const QList<QUORL_KEYBOARD_MAPPING_INFO> &records)
{
    QList<QUORL_KEYBOARD_MAPPING_INFO> out = records;
    // Bounded by both lists, so neither is read past its end. A payload of 7 bytes with 4 records
    // gives 2 groups: records 0 and 1 are updated, 2 and 3 stay as they were.
    const qsizetype groups = std::min<qsizetype>(payload.size() / 3, out.size());
    for (qsizetype i = 0; i < groups; ++i) {
        // The bytes come as char, which may be signed; without the cast 0xC8 could arrive as -56
        // instead of 200.
        out[i].realIndex = quint8(payload.at(3 * i));
        out[i].playIndex = quint8(payload.at(3 * i + 1));
        out[i].bettary = quint8(payload.at(3 * i + 2));
    }
    return out;
}

void STrevelKbDownView::applyKeyData(const QByteArray &payload, const QList<QUORL_KEYBOARD_MAPPING_INFO> &records,
                                     QList<QUORL_KEYBOARD_MAPPING_INFO> &store, QObject *view,
                                     std::function<void()> refresh)
{
    // The merged list is complete before it is assigned, so `records` and `store` may be the same
    // list.
    store = withKeyIndexes(payload, records);
    // Without a view or a refresh function the new values are still stored. The queued call runs
    // later from the event loop, even when the caller is already on the view's thread.
    if (view && refresh)
        QMetaObject::invokeMethod(view, std::move(refresh), Qt::QueuedConnection);
}

STrevelKbDownView::STrevelKbDownView(DeviceHub *hub, QWidget *parent)
    : KeyboardKeyPicture(hub, parent)
{
    setObjectName(QStringLiteral("STrevelKbDownView"));
    // By this point the base is constructed, so virtual calls made during build() reach this
    // class's overrides, such as centredArtwork().
    build();
}

// Takes over ownership of `data` and starts with the default key layout.
STrevelKbDownView::STrevelKbDownView(std::unique_ptr<KeyPictureData> data, QWidget *parent)
    : KeyboardKeyPicture(std::move(data), KeyLayoutTable::Default, parent)
{
    setObjectName(QStringLiteral("STrevelKbDownView"));
    build();
}

STrevelKbDownView::~STrevelKbDownView() = default;
