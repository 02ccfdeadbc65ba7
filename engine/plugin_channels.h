#pragma once

// Names of the channels on which the native plug-ins answer. The host
// registers a handler under each; the application calls them by name.
namespace engine::channels {
inline constexpr const char *kConnectivity = "tavelo/connectivity";
inline constexpr const char *kFileSelector = "tavelo/file_selector";
inline constexpr const char *kFirebaseCore = "tavelo/firebase_core";
inline constexpr const char *kFirestore = "tavelo/firebase_firestore";
inline constexpr const char *kFirebaseAuth = "tavelo/firebase_auth";
inline constexpr const char *kFirebaseStorage = "tavelo/firebase_storage";
inline constexpr const char *kSecureStorage = "tavelo/secure_storage";
inline constexpr const char *kLocalAuth = "tavelo/local_auth";
inline constexpr const char *kPermissions = "tavelo/permissions";
inline constexpr const char *kPrinting = "tavelo/printing";
inline constexpr const char *kUrlLauncher = "tavelo/url_launcher";
inline constexpr const char *kShare = "tavelo/share";
} // namespace engine::channels
