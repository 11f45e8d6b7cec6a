#pragma once

#include "models/snorrow/SNorrowKBConfigVC.h"

// The Tamsk keyboard's profile page: the SNorrow keyboard's profile page on
// the Tamsk hub. Each show reads the keyboard's configuration block (with
// its key reports switched back on after the read); the profiles kept on
// the computer are those of "STamskConfigManager" (placeholder names never
// enter it); a profile opens the Tamsk function page ("STamskFunctionVC")
// after the keyboard's Quorl key block was read.
class STamskConfigVC : public SNorrowKBConfigVC
{
    Q_OBJECT
public:
    explicit STamskConfigVC(QWidget *parent = nullptr);

    static QString tamskFunctionPageClass() { return QStringLiteral("STamskFunctionVC"); }
    static void registerPage();

protected:
    SNorrowKBDataManager *data() const override;
    SPavlinConfigManager *configTransfer() const override;
    QString functionPageName() const override { return tamskFunctionPageClass(); }
};
