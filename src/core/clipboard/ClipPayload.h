#pragma once

#include "data/CAbonne.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The bytes of the five private formats: the number of records (32 bits, little-endian), the
// records exactly as the contact file of version 528 stores them, and one zero byte. There is no
// header: the format's name tells what the records are.
//
// A block comes from another process, so reading it is reading outside bytes: the count is
// checked against the bytes present, and a block that does not hold all its records reads as
// nothing at all, never as part of them. Bytes after the records are ignored.
namespace ClipPayload {

QByteArray write(const QList<CAbonne>& contacts);
QByteArray write(const QList<CAdresse>& addresses);
QByteArray write(const QList<CTelephone>& phones);
QByteArray write(const QList<CDateNaissance>& dates);
QByteArray write(const QList<CAlarme>& alarms);

// The number of records the block announces, or nothing when it has no room for a count.
std::optional<quint32> count(QByteArrayView block);

std::optional<QList<CAbonne>> readContacts(QByteArrayView block);
std::optional<QList<CAdresse>> readAddresses(QByteArrayView block);
std::optional<QList<CTelephone>> readPhones(QByteArrayView block);
std::optional<QList<CDateNaissance>> readDates(QByteArrayView block);
std::optional<QList<CAlarme>> readAlarms(QByteArrayView block);

} // namespace ClipPayload
