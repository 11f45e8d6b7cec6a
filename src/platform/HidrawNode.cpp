#include "platform/HidrawNode.h"

#include <QFile>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

QByteArray hidrawReportDescriptor(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out;
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        hidraw_report_descriptor desc{};
        desc.size = quint32(size);
        if (::ioctl(fd, HIDIOCGRDESC, &desc) == 0)
            out = QByteArray(reinterpret_cast<const char *>(desc.value), size);
    }
    ::close(fd);
    return out;
}
