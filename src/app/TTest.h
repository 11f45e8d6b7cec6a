#pragma once

#include "kit/BaseVC.h"

#include <QPointer>
#include <QStringList>

class SVGHoverView;

// A developer page that shows a keyboard drawing in the kit's SVG hover
// view: the key backgrounds react to the pointer, the keys' second legends
// and the Esc marks are hidden. No page opens it.
class TTest : public BaseVC
{
    Q_OBJECT
public:
    explicit TTest(QWidget *parent = nullptr);

    QPointer<SVGHoverView> hoverView;
    // Loads the drawing "<name>.svg" from the resources; false when it is
    // missing or does not parse.
    bool loadSVG(const QString &name);

    // The key-background tags of the keyboard key list ("k_a_bg", ...,
    // "kminus_bg", "k_fn1_bg").
    static QStringList keyBackgroundTags();
    // The tags of the nodes the page hides.
    static QStringList hiddenTags();
};
