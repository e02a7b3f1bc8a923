#pragma once
// The sign-in password cipher: AES-128-ECB, PKCS#7 padding, UTF-8 in, standard Base64 out.
// The key is a setting (preference "login_aes_key", seeded from config.ini); it must hold the
// account service's value. The key is never logged.
#include <QString>
#include <optional>

namespace AesCipher {

inline constexpr const char* kKeySetting = "login_aes_key";
inline constexpr const char* kDefaultKey = "Kq7mWd2Rt9LzHx4N";

// The configured key when it has 16 ASCII characters, else the default.
QString currentKey();

QString encryptAES(const QString& text, const QString& key = currentKey());
// Base64-decode, decrypt, unpad, UTF-8 with malformed sequences replaced; nullopt when the text
// is not Base64 of a whole number of blocks or the padding is wrong.
std::optional<QString> decryptAES(const QString& base64, const QString& key = currentKey());

// The URI-component encoding of web pages: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ).
QString encodeURIComponent(const QString& text);
QString decodeURIComponent(const QString& text);

}  // namespace AesCipher
