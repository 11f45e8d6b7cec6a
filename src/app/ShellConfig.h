#pragma once

#include <QString>

// Deployment addresses of the shell, each with a built-in default and
// overridable in the settings under "config/<name>".
namespace ShellConfig {

// Vendor support servers that carry the application's update feed
// ("https://host"), for users in China and elsewhere.
QString supportServerChina();
QString supportServerInternational();
// The maker's web sites.
QString webSiteChina();
QString webSiteInternational();
// Where feedback mail goes.
QString feedbackAddress();
// Key of the analytics service; empty (the default) sends nothing.
QString analyticsKey();

} // namespace ShellConfig
