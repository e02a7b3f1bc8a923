#pragma once
// The remembered password in the desktop's secret service (org.freedesktop.secrets), through
// libsecret. Every call is synchronous and bounded by a timeout, so a stuck or prompting service
// never freezes the window for long; a call that times out reports failure.
#include <optional>

#include "foundation/manager/secret_store.h"

struct _SecretService;

class LibsecretStore : public SecretStore {
public:
    // `probeTimeoutMs` bounds the first probe of the service (tests lengthen it).
    explicit LibsecretStore(int probeTimeoutMs = kProbeTimeoutMs);
    ~LibsecretStore() override;
    LibsecretStore(const LibsecretStore&) = delete;
    LibsecretStore& operator=(const LibsecretStore&) = delete;

    // True when a secret service answers on the session bus. Probed once, on the first call; false
    // at once where no session bus address is known.
    bool available() const override;
    bool store(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) const override;
    void remove(const QString& key) override;

    static constexpr int kProbeTimeoutMs = 2000;
    static constexpr int kCallTimeoutMs = 5000;

private:
    _SecretService* service() const;

    int _probeTimeoutMs;
    mutable std::optional<bool> _available;
    mutable _SecretService* _service = nullptr;
};
