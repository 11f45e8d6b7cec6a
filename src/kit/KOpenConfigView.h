#pragma once

#include "kit/KImageView.h"
#include "kit/KLayerView.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class KTitleButton;

// The modal "press the configuration key" overlay: a dimmed cover over the
// whole host with a dark panel holding the instruction, a device picture
// and a confirm button. Nothing beneath reacts while it is shown (every
// press and hover on it is consumed); there is no cancel. Confirming
// removes the overlay, then tells `clickHandle` true, once.
class KOpenConfigBase : public QWidget
{
    Q_OBJECT
public:
    explicit KOpenConfigBase(QWidget *parent = nullptr);

    KTitleButton *sureBtn;
    KLayerView *alertView;
    std::function<void(bool)> clickHandle;
    KImageView *picImageView;
    QLabel *messageLabel;

    // Covers `host` edge to edge (following its size) and shows the overlay.
    void showOver(QWidget *host);
    // The confirm button's action.
    void confirmAction();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_confirmed = false;
};

// The controller form: the picture follows the controller's platform.
class KOpenConfigView : public KOpenConfigBase
{
    Q_OBJECT
public:
    explicit KOpenConfigView(QWidget *parent = nullptr);

    // The program-wide controller variant code (1 at start; 2 and 3 mark
    // the two Cobbet variants), read when the picture is chosen. Set by
    // the application shell; unset reads as 1.
    static inline std::function<int()> typeCobbetProvider;

    // "cobbet-x<n+1>" (variant 3), "cobbet-m<n+1>" (variant 2), else
    // "OpenPlat_<n+1>", for the 0-based platform index n.
    static QString platformImageName(int index, int typeCobbet);
    void setPlatformImage(int index);
};

// The keyboard form: the picture follows the keyboard's edition.
class KKBOpenConfigView : public KOpenConfigBase
{
    Q_OBJECT
public:
    explicit KKBOpenConfigView(QWidget *parent = nullptr);

    // The connected keyboard's type as its raw index (first special
    // edition 0, K_UK 1, … K_Xbox 5, … second special edition 8, K_Blue 9).
    // Set by the keyboard core; unset reads as K_UK.
    static inline std::function<int()> keyboardTypeProvider;

    static QString keyboardImageName(int pavlinType);
    void updateKeyboardImage();
};
