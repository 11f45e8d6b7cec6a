#pragma once

// The key views and leader lines around a mouse picture.
//
// A page that shows a mouse's buttons owns one MouseKeyLayoutManager and
// calls layoutKeys() whenever its keys must be made again (first show, a
// change of hand mode); place() moves what is there after the page or
// the picture moved. A layout replaces the previous one: the old key
// views and lines leave the container and the lists.
//
// Each key sits in a column beside the picture: a left-column key's right
// edge 120 left of the picture, a right-column key's left edge 120 right
// of it; its top is its label row + 49, it is 30 high and min(w + 20, 150)
// wide for a title w wide in the 16-point font (0 without a title). Its
// line runs from the key's middle (x = centre − 78 on the left, centre +
// 304 on the right) to the spot on the picture `run` further in and
// `height` + 64 below the container's top.
//
// A mouse declares itself with a MouseKeyLayoutDeclaration: how many
// buttons, where each one's key sits for a hand mode, which keys a page
// may click, what a key view is, and whether the lines fill the container.
// The Pavlin Mirel's seven buttons are mouseKeyLayout(). A variant is a
// declaration, for instance three buttons with their own table:
//
//     MouseKeyLayoutDeclaration tamsk;
//     tamsk.buttonCount = 3;
//     tamsk.spot = [](HandMode hand, int position) { return MouseKeySpot{...}; };
//     tamsk.makeKey = [](QWidget *c) -> MouseBtnView * { return new STamskMouseBtnView(c); };
//     tamsk.framedLines = false;            // the page places its lines
//     MouseKeyLayoutManager manager(tamsk);
//
// GUI thread only.

#include "models/mouse/MouseKeyCatalogue.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <functional>

class KMouseLineView;
class MouseBtnView;
class QWidget;

// Where one button's key and line go.
struct MouseKeySpot {
    int labelRow = 0;       // the key's top is labelRow + 49
    QPointF lineEnd;        // run (x) and height (y) of the leader line
    QPointF bendPoint;      // an optional third point (0: none)
    bool rightColumn = false;
    MouseAllKeyType type = MouseAllKeyType::leftButton;
};

struct MouseKeyLayoutDeclaration {
    int buttonCount = 7;
    std::function<MouseKeySpot(HandMode hand, int position)> spot;
    // Whether the key at `position` takes clicks; by default the macro
    // pages offer the side buttons (position 3 and up) and the button page
    // all but the primary button.
    std::function<bool(int position, bool macroMode)> interactive;
    // A new key view in `container`; by default a MouseBtnView.
    std::function<MouseBtnView *(QWidget *container)> makeKey;
    // Lines fill the container; false leaves their frame to the page.
    bool framedLines = true;
};

// The Pavlin Mirel mouse: seven buttons placed by mouseKeyCallout().
MouseKeyLayoutDeclaration mouseKeyLayout();
// The default rule of `interactive`.
bool mouseKeyTakesClicks(int position, bool macroMode);

class MouseKeyLayoutManager
{
public:
    static constexpr int columnGap = 120;
    static constexpr int topOffset = 49;
    static constexpr int lineDrop = 64;
    static constexpr double leftLineStart = -78;
    static constexpr double rightLineStart = 304;
    // The least room between a line's outer dot and the key beside it.
    static constexpr int dotClearance = 8;

    explicit MouseKeyLayoutManager(MouseKeyLayoutDeclaration declaration = mouseKeyLayout());

    using KeyHook = std::function<void(MouseBtnView *key, KMouseLineView *line)>;
    // Makes the keys and lines in `container` (whose own rectangle is
    // `frame`) beside `picture`, one per button, titled by `labels` (by
    // position; may be shorter), and hands each to `hook`.
    void layoutKeys(QWidget *container, const QRectF &frame, QWidget *picture, HandMode hand,
                    const QStringList &labels, bool macroMode, const KeyHook &hook = {});
    // Places the keys and lines of the last layout again.
    void place(const QRectF &frame);

    QList<MouseBtnView *> mouseKeyViews;
    QList<KMouseLineView *> mouseLineViews;

    const MouseKeyLayoutDeclaration &declaration() const { return m_decl; }
    HandMode handMode() const { return m_hand; }

private:
    MouseKeyLayoutDeclaration m_decl;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_picture;
    HandMode m_hand = HandMode::rightHand;
};

// The width of a key titled `label`: min(w + 20, 150), 0 for no label.
int mouseKeyWidthFor(const QString &label);
// The width a title takes in the keys' 16-point font.
int mouseKeyTitleWidth(const QString &label);
