#include "models/trevel/STrevelLightEditor.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "kit/Hud.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelDataManager.h"
#include "models/trevel/STrevelLightKeyLayout.h"
#include "platform/Localizer.h"

#include <algorithm>
#include <cmath>

namespace {

// A colour component 0-1 as a byte, truncated; outside 0-1 clamped.
quint8 byteOf(double component)
{
    return quint8(std::clamp(int(component * 255.0), 0, 255));
}

quint8 percent(int value)
{
    return quint8(std::clamp(value, 0, 100));
}

// The fields of the light block (image bytes 1482-1499).
void copyLightBlock(const KeyboardTrevelMappingInfo &from, KeyboardTrevelMappingInfo &to)
{
    to.theme = from.theme;
    to.color = from.color;
    to.brightness = from.brightness;
    to.speed = from.speed;
    to.direction = from.direction;
    to.reserve = from.reserve;
    to.ledsSleep = from.ledsSleep;
    to.ledCustomEnable = from.ledCustomEnable;
    to.dynamicLighting = from.dynamicLighting;
    to.quorlSyncSleepTimeWithKeyboard = from.quorlSyncSleepTimeWithKeyboard;
    to.reserve2 = from.reserve2;
}

// After a refused light write: each light field the write carried goes
// back to what the keyboard holds, unless the user has changed it since
// (that value waits for its own write, which the refusal leaves alone).
void revertRefusedFields(const KeyboardTrevelMappingInfo &written, const KeyboardTrevelMappingInfo &held,
                         KeyboardTrevelMappingInfo &config)
{
    const auto back = [](const auto &w, const auto &h, auto &c) {
        if (c == w)
            c = h;
    };
    back(written.theme, held.theme, config.theme);
    back(written.color, held.color, config.color);
    back(written.brightness, held.brightness, config.brightness);
    back(written.speed, held.speed, config.speed);
    back(written.direction, held.direction, config.direction);
    back(written.reserve, held.reserve, config.reserve);
    back(written.ledsSleep, held.ledsSleep, config.ledsSleep);
    back(written.ledCustomEnable, held.ledCustomEnable, config.ledCustomEnable);
    back(written.dynamicLighting, held.dynamicLighting, config.dynamicLighting);
    back(written.quorlSyncSleepTimeWithKeyboard, held.quorlSyncSleepTimeWithKeyboard,
         config.quorlSyncSleepTimeWithKeyboard);
    back(written.reserve2, held.reserve2, config.reserve2);
}

LEDTrevelCustomTheme clearedTheme()
{
    LEDTrevelCustomTheme t;
    t.color = QByteArray(LEDTrevelCustomTheme::colourSize, '\0');
    return t;
}

// The light block written as one transaction of the keyboard's hub (key
// reports off, the block, key reports on again whatever became of it): the
// hub holds it to its end, whether or not the page that asked is still
// there; a profile read asked for meanwhile waits for it. A block left
// unanswered is read back: taken when the keyboard holds it.
void sendLightBlock(SNorrowKBDataManager *kb, const KeyboardTrevelMappingInfo &config,
                    std::function<void(bool)> done)
{
    const QByteArray packet =
        sNorrowPacket(0x01, 0, config.lightingBytes(), quint32(KeyboardTrevelMappingInfo::lightingOffset));
    QPointer<SNorrowKBDataManager> hub(kb);
    kb->transaction([hub, packet, done](SNorrowKBDataManager::End end) {
        auto reportsOn = [hub, done, end](bool ok) {
            if (!hub) {
                end();
                return done(false);
            }
            hub->switchKeyReports(false, [ok, done, end](bool) {
                end();
                done(ok);
            });
        };
        if (!hub)
            return reportsOn(false);
        hub->switchKeyReports(true, [hub, packet, reportsOn](bool off) {
            if (!off || !hub)
                return reportsOn(false);
            hub->request(SNorrowKBDataManager::Reply::WriteData, packet,
                         [hub, packet, reportsOn](const SNorrowKBDataManager::Result &r) {
                             if (r || !hub || r.error() != SNorrowKBDataManager::noAnswerText())
                                 return reportsOn(r.has_value());
                             // Unanswered, the keyboard may have taken it:
                             // the light block read back decides (a read that
                             // fails too counts as not taken).
                             const QByteArray lighting = packet.mid(PavlinHeader::size);
                             const QByteArray read = sNorrowPacket(
                                 0x02, 0, {}, quint32(KeyboardTrevelMappingInfo::lightingOffset), quint8(lighting.size()));
                             hub->request(SNorrowKBDataManager::Reply::ReadData, read,
                                          [lighting, reportsOn](const SNorrowKBDataManager::Result &held) {
                                              reportsOn(held && held->left(lighting.size()) == lighting);
                                          });
                         });
        });
    });
}

// The custom colour table's chunks from `offset` on, each after the
// answer to the one before; ends at the first failure.
void sendThemeChunks(QPointer<SNorrowKBDataManager> hub, const QByteArray &bytes, int offset,
                     std::function<void(bool)> done)
{
    const int remaining = int(bytes.size()) - offset;
    if (remaining < 1)
        return done(true);
    if (!hub)
        return done(false);
    const int n = std::min(remaining, STrevelLightEditor::colourChunkSize);
    hub->request(SNorrowKBDataManager::Reply::WriteColour, sNorrowPacket(0x0E, 0, bytes.mid(offset, n), quint32(offset)),
                 [hub, bytes, offset, n, done](const SNorrowKBDataManager::Result &r) {
                     if (!r)
                         return done(false);
                     sendThemeChunks(hub, bytes, offset + n, done);
                 });
}

// The whole table as one transaction of the hub, held by the hub to its end.
void sendTheme(SNorrowKBDataManager *kb, const QByteArray &bytes, std::function<void(bool)> done)
{
    QPointer<SNorrowKBDataManager> hub(kb);
    kb->transaction([hub, bytes, done](SNorrowKBDataManager::End end) {
        sendThemeChunks(hub, bytes, 0, [end, done](bool ok) {
            end();
            done(ok);
        });
    });
}

// Runs every completion once with `ok`.
void runAll(const std::vector<STrevelLightEditor::Done> &all, bool ok)
{
    for (const auto &d : all)
        if (d)
            d(ok);
}

// A light write that failed after its page (and editor) went: told on the
// page shown.
void tellLightFailedLate(bool ok)
{
    if (!ok)
        Hud::shared()->showToast(L(QStringLiteral("灯光保存失败")), nullptr);
}

} // namespace

STrevelLightEditor::STrevelLightEditor(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_theme(clearedTheme())
{
    m_lightTimer.setSingleShot(true);
    m_lightTimer.setInterval(debounceMs);
    m_lightTimer.setCallback([this] { uploadLightConfig(); });
    m_themeTimer.setSingleShot(true);
    m_themeTimer.setInterval(debounceMs);
    m_themeTimer.setCallback([this] { uploadCustomTheme(); });
}

STrevelLightEditor::~STrevelLightEditor()
{
    // A write asked for while another is out, and an edit whose wait has
    // not ended (a slider, a colour), belong to the keyboard too: they go to
    // the hub's queue now, with the latest values, and run after the one out
    // whatever happens to this page.
    if (m_lightTimer.isActive()) {
        m_lightTimer.stop();
        m_config.ledsSleep = ledsSleepValue;
        storeLightFields();
        if (editsKeyboard() && !m_lightAgain)
            m_lightAgain.emplace();
    }
    if (m_themeTimer.isActive()) {
        m_themeTimer.stop();
        if (editsKeyboard() && !m_themeAgain) {
            m_themeAgain.emplace();
        } else if (!editsKeyboard()) {
            m_config.ledCustomEnable = 1;
            storeLightFields();
        }
    }
    if (!m_lightAgain && !m_themeAgain)
        return;
    SNorrowKBDataManager *kb = keyboard();
    onOwnKeyboard(kb, [&] {
        const bool there = kb && kb->isConnected();
        if (m_lightAgain) {
            std::vector<Done> waiting = std::move(*m_lightAgain);
            m_lightAgain.reset();
            if (there)
                sendLightBlock(kb, m_config, [waiting](bool ok) {
                    tellLightFailedLate(ok);
                    runAll(waiting, ok);
                });
            else
                runAll(waiting, false);
        }
        if (m_themeAgain) {
            std::vector<Done> waiting = std::move(*m_themeAgain);
            m_themeAgain.reset();
            if (there)
                sendTheme(kb, m_theme.toBytes(), [waiting](bool ok) {
                    tellLightFailedLate(ok);
                    runAll(waiting, ok);
                });
            else
                runAll(waiting, false);
        }
    });
}

SNorrowKBDataManager *STrevelLightEditor::keyboard() const
{
    KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of(m_hub);
    return data ? data->keyboard() : nullptr;
}

void STrevelLightEditor::onOwnKeyboard(SNorrowKBDataManager *kb, const std::function<void()> &work) const
{
    if (!kb || !m_target)
        return work();
    if (!m_target->isTaken())
        *m_target = KeyboardTarget::connectedOn(m_hub ? m_hub.data() : DeviceHub::shared());
    kb->onKeyboard(*m_target, work);
}

QObject *STrevelLightEditor::editedKeyboard() const
{
    if (m_target && m_target->isTaken())
        return m_target->device();
    return KeyBoardTrevelConfigManager::shownKeyboard();
}

bool STrevelLightEditor::editsKeyboard()
{
    return KSaveKeyData::shared().isNeedSync;
}

// --- State ----------------------------------------------------------------------------

void STrevelLightEditor::setConfigModel(const KeyboardTrevelMappingInfo &record)
{
    m_config = record;
    m_held = record;
    refresh();
}

void STrevelLightEditor::loadEditedProfile()
{
    m_editedOn = editedKeyboard();
    m_loaded = true;
    m_tookKeyboard = m_editedOn != nullptr;
    setConfigModel(KeyBoardTrevelConfigManager::editedProfileOf(m_editedOn));
}

void STrevelLightEditor::setCustomMode(bool custom)
{
    if (m_customMode == custom)
        return;
    m_customMode = custom;
    emit modelChanged();
}

void STrevelLightEditor::refresh()
{
    // The panel shown follows the custom-colour switch of the record.
    m_customMode = m_config.ledCustomEnable == 1;
    emit modelChanged();
}

void STrevelLightEditor::storeLightFields()
{
    // The keyboard gone, its record went with it.
    if (m_tookKeyboard && !m_editedOn)
        return;
    QObject *keyboard = m_loaded ? m_editedOn.data() : editedKeyboard();
    copyLightBlock(m_config, KeyBoardTrevelConfigManager::editedProfileOf(keyboard));
}

// --- Edits ----------------------------------------------------------------------------

void STrevelLightEditor::editBlock(const std::function<void(KeyboardTrevelMappingInfo &)> &change, Write write)
{
    change(m_config);
    refresh();
    if (write == Write::debounced)
        scheduleLightConfigUpload();
    else
        uploadLightConfig();
}

void STrevelLightEditor::chooseEffect(quint8 theme)
{
    editBlock([theme](KeyboardTrevelMappingInfo &m) {
        m.theme = theme;
        m.ledCustomEnable = 0;
    });
}

void STrevelLightEditor::setDynamicLighting(bool on)
{
    editBlock([on](KeyboardTrevelMappingInfo &m) { m.dynamicLighting = on ? 1 : 0; });
}

void STrevelLightEditor::applyBasicColor(const QColor &colour)
{
    if (m_customMode)
        return;
    QColor rgb = colour.toRgb();
    if (!rgb.isValid())
        rgb = colour;
    const KeyboardTrevelColor c{byteOf(rgb.redF()), byteOf(rgb.greenF()), byteOf(rgb.blueF())};
    editBlock([c](KeyboardTrevelMappingInfo &m) { m.color = c; });
}

void STrevelLightEditor::clearBasicColor()
{
    editBlock([](KeyboardTrevelMappingInfo &m) { m.color = {}; });
}

void STrevelLightEditor::setBrightness(int value)
{
    editBlock([value](KeyboardTrevelMappingInfo &m) { m.brightness = percent(value); }, Write::debounced);
}

void STrevelLightEditor::setSpeed(int value)
{
    editBlock([value](KeyboardTrevelMappingInfo &m) { m.speed = percent(value); }, Write::debounced);
}

void STrevelLightEditor::setDirection(bool up)
{
    editBlock([up](KeyboardTrevelMappingInfo &m) { m.direction = up ? 0 : 1; });
}

void STrevelLightEditor::toggleCustomKey(int index)
{
    if (index < 0 || index >= flagCount)
        return;
    m_selection[std::size_t(index)] = !m_selection[std::size_t(index)];
    emit keyFlagsChanged();
    if (index < pictureKeyCount && m_selection[std::size_t(index)])
        emit previewColourChanged(keyColour(index));
}

QColor STrevelLightEditor::keyColour(int index) const
{
    const int at = 3 * index;
    if (index < 0 || at + 2 >= m_theme.color.size())
        return QColor(0, 0, 0);
    return QColor(quint8(m_theme.color.at(at)), quint8(m_theme.color.at(at + 1)), quint8(m_theme.color.at(at + 2)));
}

void STrevelLightEditor::setColourAt(int index, quint8 r, quint8 g, quint8 b)
{
    const int at = 3 * index;
    if (m_theme.color.size() < LEDTrevelCustomTheme::colourSize)
        m_theme.color.resize(LEDTrevelCustomTheme::colourSize, '\0');
    if (index < 0 || at + 2 >= m_theme.color.size())
        return;
    m_theme.color[at] = char(r);
    m_theme.color[at + 1] = char(g);
    m_theme.color[at + 2] = char(b);
}

void STrevelLightEditor::applyCustomColor(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    const quint8 r = byteOf(rgb.redF()), g = byteOf(rgb.greenF()), b = byteOf(rgb.blueF());
    for (int i = 0; i < flagCount; ++i)
        if (m_selection[std::size_t(i)])
            setColourAt(i, r, g, b);
    scheduleCustomThemeUpload();
}

QColor STrevelLightEditor::colourOf(double hueDegrees, double saturation)
{
    const double hue = std::clamp(hueDegrees, 0.0, 360.0) / 360.0;
    // Hue 360 is hue 0 again.
    return QColor::fromHsvF(float(hue >= 1.0 ? 0.0 : hue), float(std::clamp(saturation, 0.0, 100.0) / 100.0), 1.0f)
        .toRgb();
}

// --- The toolbar ----------------------------------------------------------------------

void STrevelLightEditor::turnOffSelectedKeys()
{
    if (m_customMode)
        return;
    if (std::none_of(m_selection.begin(), m_selection.end(), [](bool b) { return b; }))
        return;
    for (int i = 0; i < flagCount; ++i) {
        if (!m_selection[std::size_t(i)])
            continue;
        m_turnedOff[std::size_t(i)] = true;
        m_selection[std::size_t(i)] = false;
        setColourAt(i, 0, 0, 0);
    }
    emit keyFlagsChanged();
    uploadCustomTheme();
}

void STrevelLightEditor::selectWASDKeys()
{
    static const QStringList wasd = {QStringLiteral("W"), QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("D")};
    const auto &keys = STrevelLightKeys::layout();
    for (int i = 0; i < pictureKeyCount; ++i)
        m_selection[std::size_t(i)] = wasd.contains(keys[std::size_t(i)].text().toUpper());
    std::fill(m_selection.begin() + pictureKeyCount, m_selection.end(), false);
    emit keyFlagsChanged();
}

void STrevelLightEditor::selectAllKeys()
{
    std::fill(m_selection.begin(), m_selection.begin() + pictureKeyCount, true);
    emit keyFlagsChanged();
}

void STrevelLightEditor::invertKeySelection()
{
    for (int i = 0; i < pictureKeyCount; ++i)
        m_selection[std::size_t(i)] = !m_selection[std::size_t(i)];
    emit keyFlagsChanged();
}

void STrevelLightEditor::clearKeySelection()
{
    m_selection.fill(false);
    emit keyFlagsChanged();
}

void STrevelLightEditor::resetLighting()
{
    // The lighting of a new record; the accessory's sleep switch and the
    // reserved bytes are no lighting and stay.
    KeyboardTrevelMappingInfo defaults;
    defaults.reserve = m_config.reserve;
    defaults.ledsSleep = m_config.ledsSleep;
    defaults.quorlSyncSleepTimeWithKeyboard = m_config.quorlSyncSleepTimeWithKeyboard;
    defaults.reserve2 = m_config.reserve2;
    copyLightBlock(defaults, m_config);
    m_theme = clearedTheme();
    m_selection.fill(false);
    m_turnedOff.fill(false);
    refresh();
    emit keyFlagsChanged();
    uploadLightConfig();
}

// --- Writes ---------------------------------------------------------------------------

void STrevelLightEditor::scheduleLightConfigUpload()
{
    m_lightTimer.start();
}

void STrevelLightEditor::flushPending()
{
    if (m_lightTimer.isActive())
        uploadLightConfig();
    if (m_themeTimer.isActive())
        uploadCustomTheme();
}

void STrevelLightEditor::scheduleCustomThemeUpload()
{
    m_themeTimer.start();
}

void STrevelLightEditor::uploadLightConfig(Done done)
{
    // This write carries the latest values: a pending one has nothing to add.
    m_lightTimer.stop();
    m_config.ledsSleep = ledsSleepValue;
    refresh();
    storeLightFields();
    if (!editsKeyboard()) {
        if (done)
            done(true);
        emit lightWriteFinished(true);
        return;
    }
    if (m_lightRunning) {
        if (!m_lightAgain)
            m_lightAgain.emplace();
        m_lightAgain->push_back(std::move(done));
        return;
    }
    runLightChain(std::move(done));
}

void STrevelLightEditor::runLightChain(Done done)
{
    SNorrowKBDataManager *kb = keyboard();
    bool there = false;
    onOwnKeyboard(kb, [&] { there = kb && kb->isConnected(); });
    if (!there)
        return finishLight(false, m_config, done);
    m_lightRunning = true;
    QPointer<STrevelLightEditor> self(this);
    onOwnKeyboard(kb, [&] {
        sendLightBlock(kb, m_config, [self, done, written = m_config](bool ok) {
            if (!self)
                return tellLightFailedLate(ok);
            if (ok)
                copyLightBlock(written, self->m_held);
            self->finishLight(ok, written, done);
        });
    });
}

void STrevelLightEditor::finishLight(bool ok, const KeyboardTrevelMappingInfo &written, const Done &done)
{
    m_lightRunning = false;
    if (!ok) {
        // The keyboard kept what it held: so do the page and the profile
        // being edited, for what this write carried. A change made since
        // (waiting for its pause, or asked for while this one was out)
        // stays and still goes out.
        revertRefusedFields(written, m_held, m_config);
        refresh();
        storeLightFields();
    }
    if (done)
        done(ok);
    emit lightWriteFinished(ok);
    if (m_lightAgain) {
        const std::vector<Done> waiting = std::move(*m_lightAgain);
        m_lightAgain.reset();
        runLightChain([waiting](bool again) { runAll(waiting, again); });
    }
}

void STrevelLightEditor::uploadCustomTheme(Done done)
{
    m_themeTimer.stop();
    if (!editsKeyboard()) {
        // The stored record keeps no table: it records the switch the
        // finished write would set.
        return finishTheme(true, done);
    }
    if (m_themeRunning) {
        if (!m_themeAgain)
            m_themeAgain.emplace();
        m_themeAgain->push_back(std::move(done));
        return;
    }
    SNorrowKBDataManager *kb = keyboard();
    bool there = false;
    onOwnKeyboard(kb, [&] { there = kb && kb->isConnected(); });
    if (!there)
        return finishTheme(false, done);
    m_themeRunning = true;
    QPointer<STrevelLightEditor> self(this);
    onOwnKeyboard(kb, [&] {
        sendTheme(kb, m_theme.toBytes(), [self, done](bool ok) {
            if (self)
                self->finishTheme(ok, done);
            else
                tellLightFailedLate(ok);
        });
    });
}

void STrevelLightEditor::finishTheme(bool ok, const Done &done)
{
    m_themeRunning = false;
    if (ok) {
        m_config.ledCustomEnable = 1;
        storeLightFields();
        refresh();
    }
    if (done)
        done(ok);
    emit themeWriteFinished(ok);
    if (m_themeAgain) {
        std::vector<Done> waiting = std::move(*m_themeAgain);
        m_themeAgain.reset();
        uploadCustomTheme([waiting](bool again) { runAll(waiting, again); });
    }
}
