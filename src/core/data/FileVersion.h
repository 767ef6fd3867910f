#pragma once

// Versions of the contact file; records read older ones and always write the current one.
namespace FileVersion {
inline constexpr int Current = 528; // 2.10
inline constexpr int V29 = 521;
inline constexpr int V24 = 516;
inline constexpr int V21 = 513;
inline constexpr int V20 = 512;
} // namespace FileVersion
