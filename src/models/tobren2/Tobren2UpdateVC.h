#pragma once

#include "models/sowden/SowdenUpdateVC.h"

// The Tobren 2's (and its receiver's) firmware page: the device, its
// firmware list and two versions, asked by feature exchange on the entry's
// device (07 08 "AT+DGVER" and 07 08 "AT+BTVER"); no update.
class Tobren2UpdateVC : public UnavailableUpdatePage
{
    Q_OBJECT
public:
    explicit Tobren2UpdateVC(QWidget *parent = nullptr);
    static void registerPage();

    static QByteArray dgVersionRequest();
    static QByteArray btVersionRequest();
    // The text of a feature answer (decoded whole): the printable characters
    // after the report id, up to the first zero, at most 32.
    static QString answerText(const QString &answer);
    // The version line of the two answers (either may be empty).
    static QString versionLine(const QString &dg, const QString &bt);

    static constexpr int maxTextLength = 32;
    // What the version line says when neither version could be read.
    static QString noAnswerKey() { return QStringLiteral("设备没有响应，请重新连接后再试"); }

signals:
    // Both exchanges have ended; `any` when a version was read.
    void versionsRead(bool any);

protected:
    void queryVersion() override;

private:
    void versionsAnswered(const QString &dg, const QString &bt);

    quint64 m_query = 0;
};
