#pragma once

// Fixed limits of one contact file and of the tables around it.
namespace Limits {
inline constexpr int MaxContacts = 20000;
inline constexpr int MaxLists = 64;
inline constexpr int MaxPhones = 1000;
inline constexpr int MaxAddresses = 1000;
inline constexpr int MaxKeys = 1000;
inline constexpr int MaxCountries = 1000;
inline constexpr int MaxEnvelopeFormats = 5000;
inline constexpr int MaxPhoneConfigurations = 50;
inline constexpr int MaxKeyTitleLength = 64;
inline constexpr int MaxDaysAroundDate = 353; // days before + days after stay below 354
} // namespace Limits
