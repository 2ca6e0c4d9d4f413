// The application's identity, and every address and value that a deployment chooses. No other file names a host.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::deployment {

inline constexpr std::string_view kProductName = "Velmora Zelmar";
inline constexpr std::string_view kIdentifier = "com.orvanta.desktop";
inline constexpr std::string_view kVersion = "0.1.3";
inline constexpr std::string_view kUserAgent = "Orvanta/0.1.3";

// Language models

/// NERITH_GATEWAY_URL, else the CMake setting ORVANTA_GATEWAY_URL; without a trailing "/".
/// The account service is at this address's origin.
std::string gateway_url();
inline constexpr std::string_view kSessionTokenPrefix = "zlm_";

}  // namespace orvanta::deployment
