/*
 * Gives the version block's texts as inline compile-time constants, so several sources can include
 * them without duplicate definitions.
 */
#pragma once

// What the executable's version block says.
namespace host::version {
inline constexpr const char *kCompanyName = "Brindel";
inline constexpr const char *kProductName = "Tavelo";
inline constexpr const char *kFileDescription = "Tavelo - Gestion scolaire";
inline constexpr const char *kInternalName = "Tavelo";
inline constexpr const char *kOriginalFilename = "Tavelo.exe";
inline constexpr const char *kVersion = "1.2.0+0";
} // namespace host::version
