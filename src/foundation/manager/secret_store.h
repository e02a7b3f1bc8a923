#pragma once
// Where a remembered password is kept: the platform's secret store behind a small interface.
// Where no secret service is available (`NoSecretStore`) nothing is kept, and a re-login asks the
// user for the password.
#include <QString>
#include <memory>
#include <optional>

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual bool available() const = 0;
    virtual bool store(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> read(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;

    // The platform's store where one answers, else a `NoSecretStore`. May wait briefly (a bounded
    // probe of the secret service), so call it once at start-up.
    static std::shared_ptr<SecretStore> platformDefault();
};

class NoSecretStore : public SecretStore {
public:
    bool available() const override { return false; }
    bool store(const QString&, const QString&) override { return false; }
    std::optional<QString> read(const QString&) const override { return std::nullopt; }
    void remove(const QString&) override {}
};
