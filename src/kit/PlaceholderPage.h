#pragma once

#include "kit/BaseVC.h"

class QPushButton;

// Stands in for a device page that is not available yet: it says so and
// offers the way back.
class PlaceholderPage : public BaseVC
{
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &pageClass, QWidget *parent = nullptr);

    QString pageClass() const { return m_pageClass; }
    QLabel *messageLb;
    QPushButton *backBtn;

    void refreshUI() override;

private:
    QString m_pageClass;
};
