#pragma once

#include <QString>
#include <QVariantMap>

// The usage-report interface, configured once at launch. This build has no
// analytics service behind it: with no key set it drops every event, and
// with a key it still sends nothing and only writes a debug line.
class Analytics
{
public:
    static Analytics &shared();

    // Reads the key from the settings ("config/analyticsKey").
    void configure();
    bool isConfigured() const { return m_configured; }
    bool isEnabled() const { return !m_key.isEmpty(); }

    void track(const QString &event, const QVariantMap &properties = {});

    int droppedCount() const { return m_dropped; }

private:
    Analytics() = default;
    QString m_key;
    bool m_configured = false;
    int m_dropped = 0;
};
