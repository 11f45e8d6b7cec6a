#pragma once

#include "models/brindle/BrindleUpdateVC.h"

class QLabel;

// The Fenlow's firmware page: the block transport page on the Fenlow
// transport. Its label and corner makers serve other update pages too.
class FenlowUpdateVC : public BlockTransportUpdatePage
{
    Q_OBJECT
public:
    // `transport` nullptr: the program's Fenlow transport.
    explicit FenlowUpdateVC(HidRequestTransport *transport = nullptr, QWidget *parent = nullptr);
    static void registerPage();

    // A left-aligned, white, borderless, read-only label on a clear
    // background in the system font of `fontSize` points.
    static QLabel *makeLabel(int fontSize, QWidget *parent = nullptr);
    // Rounds `view`'s corners (radius 4) and clips its content to them.
    static void roundCorners(QWidget *view);
};
