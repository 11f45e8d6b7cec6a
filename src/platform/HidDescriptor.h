#pragma once

#include <QByteArray>

#include <optional>

// Reads what the program needs from a HID report descriptor. Every reader
// stops at the end of the bytes: a truncated or malformed descriptor gives
// what could be read, never a read past the end.
namespace HidDescriptor {

// The size in bytes of the device's largest input report, report id byte
// included when the device numbers its reports (the convention of the
// device tables, which compare it with 0, 31 and 64). 0 when the
// descriptor declares no input report.
int largestInputReportSize(const QByteArray &descriptor);

enum class ReportKind { Input, Output, Feature };

// The report id of the first `kind` item that carries the usage
// (`usagePage`, `usage`), either named on its own or inside a usage range.
// 0 when the descriptor numbers no reports; none when no item carries it.
std::optional<quint8> reportIdOf(const QByteArray &descriptor, ReportKind kind, quint16 usagePage, quint16 usage);

// True when the descriptor opens a top-level collection of (`usagePage`,
// `usage`).
bool hasTopLevelCollection(const QByteArray &descriptor, quint16 usagePage, quint16 usage);

} // namespace HidDescriptor
