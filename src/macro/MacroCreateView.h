#pragma once

#include "macro/KeyboardFlashTransport.h"
#include "macro/MacroEditorBase.h"
#include "macro/PavlinMacroDataUpdate.h"

#include <QPointer>

#include <functional>
#include <optional>

class KRecordImgButton;

// The keyboard macro editor: records a macro from the keys pressed on the
// connected keyboard itself (the keyboard reports its key changes while
// recording), lets the user edit the steps and choose how the macro
// repeats, stores it and, when it is bound to a key, writes it into the
// keyboard's flash at the key's slot (or the lowest free one).
//
// The host page gives it the keyboard (setTransport), the bound key and the
// keyboard's macro assignments, and the key lookup of the keyboard's
// layout; it feeds the keyboard's key changes to handleKeyEvent().
class MacroCreateView : public MacroEditorBase
{
    Q_OBJECT
public:
    explicit MacroCreateView(QWidget *parent = nullptr);
    ~MacroCreateView() override;

    // Keyboard editions whose layout moves keys of the matrix.
    enum class LayoutSwap { none, france, germany };

    MacroDataModel mmodel;
    MacroLoopSettings loop;
    bool startObserveKey = true;
    KRecordImgButton *deleteButton;
    KRecordImgButton *recordButton;

    // The HID usage and the layout label of the key at a matrix position
    // (0..116), from the keyboard's layout table; none when no key is there.
    std::function<std::optional<std::pair<quint8, QString>>(int mapIndex)> keyLookup;
    LayoutSwap layoutSwap = LayoutSwap::none;
    // Which store list the macro goes to.
    MacroDeviceType deviceType = MacroDeviceType::PavlinKb;
    // The key the macro is bound to (0..255), and the keyboard's macro
    // assignments, for the flash slot.
    int boundKeyCode = 0;
    QList<MacroKeyMapping> macroMappings;

    void setTransport(KeyboardFlashTransport *transport) { m_transport = transport; }
    KeyboardFlashTransport *transport() const { return m_transport; }

    void startRecording(const MacroDataModel &macro);
    void toggleRecording();
    // A change of the key at `keyIndex`: for a press the milliseconds since
    // the previous key event, for a release since the key's press.
    void handleKeyEvent(int keyIndex, int milliseconds, bool pressed);
    void setLoopMode(int mode);
    void saveMacro();
    void writeMacroToKeyboard(const MacroDataModel &model);
    void backClicked();

    // The step a matrix position records: (HID usage, name), or (0, "").
    std::pair<quint8, QString> keyStep(int keyIndex) const;
    // The plain symbol of a layout label ("_VV-" gives "-").
    static QString stepNameFromLabel(const QString &label);
    static int swappedIndex(int keyIndex, LayoutSwap swap);

    int maxSteps() const override { return 200; }
    QSize stepSize(int index) const override;

signals:
    // The editor closed; the host shows its page and reloads its list.
    void closed();
    // The macro was written into the keyboard's flash at `offset`.
    void macroWritten(int keyCode, quint32 offset);
    // True while recording (the keyboard layer reads it).
    void keyStatusChanged(bool recording);

protected:
    void configureCell(MacroCollectionCell *cell, int index) override;
    QString unifiedDelayText() const override { return QStringLiteral("30"); }
    void onLoopModeChosen(int row) override { setLoopMode(row == 0 ? 0 : (row == 1 ? 1 : 2)); }
    void onItemSelected(int index) override;
    void onItemDeselected(int index) override;
    void layoutRecordButton() override;

private:
    void setKeyReporting(bool on);
    void applyRecordImages();
    void finishWrite(bool ok, const QString &error, quint32 offset);

    QPointer<KeyboardFlashTransport> m_transport;
    QPointer<PavlinMacroDataUpdate> m_writer;
};
