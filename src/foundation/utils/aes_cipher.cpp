/*
 * Encrypts and decrypts text with a 16-byte key and converts URI components. Both cipher
 * directions share one OpenSSL helper that works on raw bytes; its callers do the UTF-8 and Base64
 * steps around it. A caller that passes no key gets the stored preference if it passes the key
 * check, else the built-in default.
 */
#include "foundation/utils/aes_cipher.h"

#include <openssl/evp.h>

#include <QUrl>

#include "foundation/config/global_instance.h"

namespace AesCipher {

namespace {

bool validKey(const QString& key) {
    if (key.size() != 16) return false;
    for (QChar c : key)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// OpenSSL receives the key as a bare pointer and reads 16 bytes from it, so the key must hold at
// least that many.
std::optional<QByteArray> run(const QByteArray& key, const QByteArray& in, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return std::nullopt;
    // Padding adds 1 to 16 bytes, so 16 bytes of text become 32; the spare 32 cover this in both
    // directions.
    QByteArray out(in.size() + 32, Qt::Uninitialized);
    int len1 = 0, len2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                                reinterpret_cast<const unsigned char*>(key.constData()), nullptr,
                                encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, o, &len1, reinterpret_cast<const unsigned char*>(in.constData()),
                               static_cast<int>(in.size())) == 1 &&
              EVP_CipherFinal_ex(ctx, o + len1, &len2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    out.resize(len1 + len2);
    return out;
}

}  // namespace

QString currentKey() {
    if (auto* prefs = GlobalInstance::instance().preferences()) {
        // A stored value of another kind throws and falls through to the default key.
        try {
            auto k = prefs->getString(QString::fromLatin1(kKeySetting));
            if (k && validKey(*k)) return *k;
        } catch (const PreferenceKindError&) {
        }
    }
    return QString::fromLatin1(kDefaultKey);
}

QString encryptAES(const QString& text, const QString& key) {
    auto out = run(key.toUtf8(), text.toUtf8(), true);
    return out ? QString::fromLatin1(out->toBase64()) : QString();
}

std::optional<QString> decryptAES(const QString& base64, const QString& key) {
    auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // Padding makes even an empty text one full block, so an empty input cannot be a ciphertext.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0)
        return std::nullopt;
    auto out = run(key.toUtf8(), decoded.decoded, false);
    if (!out) return std::nullopt;
    return QString::fromUtf8(*out);  // malformed sequences become U+FFFD
}

QString encodeURIComponent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

QString decodeURIComponent(const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

}  // namespace AesCipher
