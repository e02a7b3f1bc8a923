// The sign-in password cipher and the URI-component encoding around it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/config/global_instance.h"
#include "foundation/utils/aes_cipher.h"

TEST(AesCipherTest, TestVectorsOfTheDefaultKey) {
    // Fixed outputs can be compared because the same text and key give the same cipher text each
    // time. A text of 16 characters fills one block, and its 44 base64 characters stand for 32
    // bytes: a further whole block of padding follows.
    const struct { const char* plain; const char* cipher; } vectors[] = {
        {"abc123", "3kOXh4S/ewtsPpDJmIS+xg=="},
        {"Password1", "P3Isdrp0yEvxKbRcpU/nQE=="},
        {"0123456789abcdef", "+QVm4Q4Lp19qtvw71XZ2mv3yqhmJ2773/wJfFTMDU48="},
        {"", "/fKqGYnbvvf/Al8VMwNTjw=="},
    };
    const QString key = QString::fromLatin1(AesCipher::kDefaultKey);
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(AesCipher::encryptAES(QString::fromLatin1(v.plain), key), QString::fromLatin1(v.cipher));
        EXPECT_EQ(AesCipher::decryptAES(QString::fromLatin1(v.cipher), key), QString::fromLatin1(v.plain));
    }
}

TEST(AesCipherTest, RoundTripAndBadInput) {
    const QString key = QString::fromLatin1(AesCipher::kDefaultKey);
    // Accented letters take more than one byte each in UTF-8, and the lock needs two UTF-16 units,
    // so a conversion through Latin-1 or a length counted in characters would lose text.
    const QString long_ = QStringLiteral("Ünïcödé päss wörd that spans more than one block 🔒");
    EXPECT_EQ(AesCipher::decryptAES(AesCipher::encryptAES(long_, key), key), long_);
    EXPECT_FALSE(AesCipher::decryptAES(QStringLiteral("not base64!"), key));
    EXPECT_FALSE(AesCipher::decryptAES(QStringLiteral("YWJj"), key));  // not a whole block
    EXPECT_FALSE(AesCipher::decryptAES(QStringLiteral("3kOXh4S/ewtsPpDJmIS+xg=="), QStringLiteral("0000000000000000")));
}

TEST(AesCipherTest, UriComponentEncoding) {
    EXPECT_EQ(AesCipher::encodeURIComponent(QStringLiteral("a+b/c=")), QStringLiteral("a%2Bb%2Fc%3D"));
    // Of these characters only the space changes, and it becomes %20, not the + of form encoding.
    EXPECT_EQ(AesCipher::encodeURIComponent(QStringLiteral("A-z_0.9!~*'() ")), QStringLiteral("A-z_0.9!~*'()%20"));
    EXPECT_EQ(AesCipher::decodeURIComponent(QStringLiteral("a%2Bb%2Fc%3D")), QStringLiteral("a+b/c="));
}

TEST(AesCipherTest, KeyIsASettingWithTheDefaultValue) {
    QTemporaryDir dir;
    auto& g = GlobalInstance::instance();
    g.setPreferences(std::make_unique<Preferences>(dir.filePath(QStringLiteral("p.json"))));
    EXPECT_EQ(AesCipher::currentKey(), QString::fromLatin1(AesCipher::kDefaultKey));
    g.preferences()->setString(QString::fromLatin1(AesCipher::kKeySetting), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(AesCipher::currentKey(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Without a key argument encryptAES takes the current key, so the text of the first vector no
    // longer gives the cipher text of the default key.
    EXPECT_NE(AesCipher::encryptAES(QStringLiteral("abc123")), QStringLiteral("3kOXh4S/ewtsPpDJmIS+xg=="));
    // Five characters are refused where 16 were taken, and the fallback is the default key, not
    // the setting before it.
    g.preferences()->setString(QString::fromLatin1(AesCipher::kKeySetting), QStringLiteral("short"));
    EXPECT_EQ(AesCipher::currentKey(), QString::fromLatin1(AesCipher::kDefaultKey));
}
