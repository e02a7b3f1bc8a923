#pragma once
// A secret store that keeps its values in memory, for tests that sign in without a desktop keyring.
#include <map>
#include <optional>

#include "foundation/manager/secret_store.h"

class MemorySecretStore : public SecretStore {
public:
    std::map<QString, QString> values;
    bool available() const override { return true; }
    bool store(const QString& k, const QString& v) override {
        values[k] = v;
        return true;
    }
    std::optional<QString> read(const QString& k) const override {
        auto it = values.find(k);
        return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    void remove(const QString& k) override { values.erase(k); }
};
