#pragma once

#include "models/brindle/BrindleUpdateVC.h"

// The QuessaPro's (and its adapter's) firmware page: the Brindle's page on
// the QuessaPro transport.
class QuessaProUpdateVC : public BlockTransportUpdatePage
{
    Q_OBJECT
public:
    // `transport` nullptr: the program's QuessaPro transport.
    explicit QuessaProUpdateVC(HidRequestTransport *transport = nullptr, QWidget *parent = nullptr);
    static QList<DeviceType> kinds();
    static void registerPage();
};
