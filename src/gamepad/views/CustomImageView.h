#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class KImageView;
class QLabel;

// What a key picture shows for one controller key: its picture (a name
// ending in "Normal") and its title.
struct KeyDisplayRecord {
    QString imageName;
    QString title;
};

// A controller key as a small picture that lights up under the pointer,
// shows a selection and a macro state and reports clicks with the key. The
// picture names are the key's stem + "Normal" (state 0), "Enter" (1, pointer
// inside), "Selection" (2, selected) or the page's macro picture (3).
// Function keys (screenshot, turbo, auto turbo, key swap) can show their
// title instead of a picture.
class KeyImageView : public QWidget
{
    Q_OBJECT
public:
    enum State : quint8 { Normal = 0, Entered = 1, Selected = 2, Macro = 3 };

    // `key` is the model's key code, `record` its display record.
    KeyImageView(quint8 key, const KeyDisplayRecord &record, bool showsFunctionTitle, QWidget *parent = nullptr);

    std::function<void(quint8 key)> clickHandle;
    quint8 keyType() const { return m_key; }
    QString baseImageName;
    QString baseMacroImageName;
    quint8 currentState = Normal;
    bool isHighlighted = false;

    // Shows the picture for currentState.
    void updateImage();
    // The picture name for currentState.
    QString currentImageName() const;
    bool showsTitle() const;
    QString titleText() const;
    bool hasBorder() const { return m_border; }

    // Whether a title is one of the function keys' titles.
    static bool isFunctionTitle(const QString &title);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    quint8 m_key;
    KImageView *m_imgView;
    QLabel *m_showLb;
    QWidget *m_borderView;
    bool m_border = false;
};

// The Lunden pages' key picture; the key table comes from the Lunden
// controller's key type (registered by its subsystem).
class CustomImageView : public KeyImageView
{
    Q_OBJECT
public:
    CustomImageView(quint8 keyType, bool showsFunctionTitle, QWidget *parent = nullptr);
    // The Lunden key table: the display record of a key.
    static std::function<KeyDisplayRecord(quint8)> &keyTable();
};

// The Corvat pages' key picture, over the Corvat key table.
class CorvatCustomImageView : public KeyImageView
{
    Q_OBJECT
public:
    CorvatCustomImageView(quint8 keyType, bool showsFunctionTitle, QWidget *parent = nullptr);
    static std::function<KeyDisplayRecord(quint8)> &keyTable();
};
