#include "foundation/manager/secret_store.h"

#if defined(Q_OS_LINUX)
#include "foundation/manager/libsecret_store.h"
#endif

std::shared_ptr<SecretStore> SecretStore::platformDefault() {
#if defined(Q_OS_LINUX)
    auto secrets = std::make_shared<LibsecretStore>();
    if (secrets->available()) return secrets;
#elif defined(Q_OS_WIN)
    // The DPAPI store (CryptProtectData under the user's profile) belongs here.
#endif
    return std::make_shared<NoSecretStore>();
}
