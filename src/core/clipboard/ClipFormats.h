#pragma once

#include <QString>
#include <array>

// The five private formats. Their names are registered by every copy of the program and must
// not change: two running copies, old or new, exchange contacts and sub-items through them.
enum class ClipKind { Contacts = 0, Addresses = 1, Phones = 2, Dates = 3, Alarms = 4 };

namespace ClipFormats {

inline constexpr int KindCount = 5;

inline constexpr std::array<ClipKind, KindCount> AllKinds = {
    ClipKind::Contacts, ClipKind::Addresses, ClipKind::Phones, ClipKind::Dates, ClipKind::Alarms};

inline QString name(ClipKind kind)
{
    switch (kind) {
    case ClipKind::Contacts: return QStringLiteral("Zorvik210::ClipFormat:Abonnes");
    case ClipKind::Addresses: return QStringLiteral("Zorvik210::ClipFormat:Adresses");
    case ClipKind::Phones: return QStringLiteral("Zorvik210::ClipFormat:Telephones");
    case ClipKind::Dates: return QStringLiteral("Zorvik210::ClipFormat:DDN");
    case ClipKind::Alarms: return QStringLiteral("Zorvik210::ClipFormat:Alarmes");
    }
    return {};
}

// A mail message as mail programs offer it; only its "From: " line matters here.
inline QString mailMessageName() { return QStringLiteral("Internet Message (rfc822/rfc1522)"); }

} // namespace ClipFormats
