#pragma once

#include <QProxyStyle>

// The application's style: the platform's own, but for the standard icons
// the shell draws itself. The menu bar asks for its extension button's
// icon when it is made, before the first window; the platform style's icon
// is a picture file, and reading it loads every image-format plugin. The
// shell's is drawn in the button's text colour when the button is painted.
class ShellStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Over the style named `baseStyle` (the application's style now).
    explicit ShellStyle(const QString &baseStyle);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Installs the shell's style over the application's, once.
    static void install();
};
