#pragma once

#include "models/plinket_pro/PlinketProKeyType.h"

#include "kit/KeyPictureButtons.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class KImageView;
class QLabel;

// One lit key's round button on the lighting picture; a press reports the
// key and whether Ctrl (the multi-pick modifier) was held.
class PlinketProLedButton : public LightKeyButton
{
    Q_OBJECT
public:
    PlinketProLedButton(PlinketProKeyType key, QWidget *parent = nullptr);
    PlinketProKeyType key() const { return m_key; }
    std::function<void(PlinketProKeyType, bool multi)> pickHandle;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Space or Enter picks the key as a click does (with Ctrl: as a Ctrl-click).
    void keyPressEvent(QKeyEvent *event) override;

private:
    PlinketProKeyType m_key;
};

// The controller picture of the lighting tab: a round button on each lit
// key, its ring in the key's LED colour. Keys are picked by a click (the
// key alone; the same key again: none), a Ctrl-click (adds or removes the
// key) or a box dragged over the picture (the keys whose buttons it
// touches, in button order, replacing the pick; the keys without a place
// on the picture are never picked). The view keeps the picked keys and the
// ring colours; it knows nothing of the configuration record.
//
// While the view is on screen it takes the key manager's key handler
// (KeyManager::handlerKey, a Kestrune keyboard's key reports): a press of
// the keyboard's Command key (Ctrl, key 3) empties the pick, so that the
// Ctrl-clicks after it start a new one. When the view goes (the lighting
// tab left, the page closed) it hands the handler back to the one it took
// it from, unless another has taken it meanwhile.
class PlinketProLightDownView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int commandKey = 3;

    explicit PlinketProLightDownView(QWidget *parent = nullptr);
    ~PlinketProLightDownView() override;

    // The LED (column of a light row) of a key; none for a key without one.
    static std::optional<int> ledIndex(PlinketProKeyType key);
    // The keys shown, in button order: every key but P1-P4, Select, Start,
    // L3, R3 and the screenshot key (25).
    static QList<PlinketProKeyType> shownKeys();
    static QString pictureName(int colourVariant, GamepadMode platform);

    QList<PlinketProKeyType> chooseKey;
    QHash<int, QColor> keyColors; // by PlinketProKeyType
    QColor currentRingColor = Qt::white;
    std::function<void(const QList<PlinketProKeyType> &)> onSelectedKeysChanged;

    const QList<PlinketProLedButton *> &buttons() const { return m_buttons; }
    PlinketProLedButton *button(PlinketProKeyType key) const;
    KImageView *picture() const { return m_picture; }
    // A button's frame in this view's coordinates.
    QRectF buttonFrame(const PlinketProLedButton *b) const;

    void keyClicked(PlinketProKeyType key, bool multi);
    // A key of the keyboard's report changed: the Command key's press
    // empties the pick (rings redrawn, reported).
    void commandKeyChanged(int key, bool pressed);
    bool commandKeyHeld() const { return m_pressCmdKey; }
    bool holdsKeyHandler() const { return m_holdsKeyHandler; }
    void refreshSelection();
    void applyKeyColors(const QHash<int, QColor> &colors);
    // No key list: every key (and currentRingColor).
    void setColor(const QColor &color, const std::optional<QList<PlinketProKeyType>> &keys = std::nullopt);
    void selectKeysInDragRect();
    // Shows the picture of the current edition and platform.
    void refreshPicture();
    // Sets the view's texts in the language shown.
    void relabel();

    bool isSelecting() const { return m_selecting; }
    // The height with the hint at its usual distance below the picture
    // (its minimum height has the hint right below the picture).
    int tallestHeight() const;
    QRectF selectionRect() const { return m_selectionRect; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // On screen the view holds the key handler (a minimised window keeps
    // it).
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void layoutPicture();
    void report();
    void takeKeyHandler();
    void handKeyHandlerBack();

    KImageView *m_picture;
    QLabel *m_tipsLb;
    QList<PlinketProLedButton *> m_buttons;
    QRectF m_selectionRect;
    bool m_selecting = false;
    bool m_pressCmdKey = false;
    bool m_holdsKeyHandler = false;
    // The key handler installed before this view took it.
    std::function<void(int key, int ms, bool pressed)> m_previousKeyHandler;
};
