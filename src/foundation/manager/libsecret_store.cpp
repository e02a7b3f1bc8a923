// glib's headers use `signals` as a field name, which Qt (already in the precompiled header)
// defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "foundation/manager/libsecret_store.h"

#include <QByteArray>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/log/log.h"

namespace {

const QString kSecretStoreTag = QStringLiteral("LibsecretStore");

const SecretSchema* schema() {
    static const SecretSchema s = [] {
        SecretSchema x{};  // the attribute list ends at the first unnamed entry
        x.name = "Penwick";
        x.flags = SECRET_SCHEMA_NONE;
        x.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return x;
    }();
    return &s;
}

// Cancels the synchronous call that holds it once `ms` have passed; libsecret's own calls may
// otherwise wait for a prompt or a stuck service without limit.
class Deadline {
public:
    explicit Deadline(int ms) : _cancellable(g_cancellable_new()), _thread([this, ms] {
        std::unique_lock lock(_mutex);
        if (!_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return _done; }))
            g_cancellable_cancel(_cancellable);
    }) {}
    ~Deadline() {
        {
            std::lock_guard lock(_mutex);
            _done = true;
        }
        _cv.notify_all();
        _thread.join();
        g_object_unref(_cancellable);
    }
    GCancellable* get() const { return _cancellable; }

private:
    GCancellable* _cancellable;
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _done = false;
    std::thread _thread;  // last: starts once the members above exist
};

// Logs and frees a failure; true when there was one.
bool failed(GError*& error, const char* what) {
    if (!error) return false;
    Log::e(kSecretStoreTag, QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromUtf8(error->message)));
    g_clear_error(&error);
    return true;
}

// Without an address GDBus may try to launch a bus of its own (X11 autolaunch), which can hang.
bool sessionBusKnown() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

class Attributes {
public:
    explicit Attributes(const QString& key)
        : _key(key.toUtf8()), _table(secret_attributes_build(schema(), "key", _key.constData(), nullptr)) {}
    ~Attributes() { g_hash_table_unref(_table); }
    GHashTable* get() const { return _table; }

private:
    QByteArray _key;
    GHashTable* _table;
};

}  // namespace

LibsecretStore::LibsecretStore() = default;

LibsecretStore::~LibsecretStore() {
    if (_service) g_object_unref(_service);
}

bool LibsecretStore::available() const {
    if (!_available) _available = service() != nullptr;
    return *_available;
}

SecretService* LibsecretStore::service() const {
    if (_service || (_available && !*_available)) return _service;
    if (!sessionBusKnown()) return nullptr;
    Deadline deadline(kProbeTimeoutMs);
    GError* error = nullptr;
    // libsecret shares glib's session connection; by default glib ends the whole process when that
    // bus goes away, while a Qt application carries on without it.
    GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.get(), &error);
    if (failed(error, "no session bus")) return nullptr;
    g_dbus_connection_set_exit_on_close(shared, FALSE);
    SecretService* s = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, deadline.get(), &error);
    g_object_unref(shared);  // held until the service holds it: glib only keeps a weak reference
    if (failed(error, "no secret service")) return nullptr;
    GDBusProxy* proxy = G_DBUS_PROXY(s);
    GDBusConnection* bus = g_dbus_proxy_get_connection(proxy);
    GVariant* pong = g_dbus_connection_call_sync(bus, g_dbus_proxy_get_name(proxy), g_dbus_proxy_get_object_path(proxy),
                                                 "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, deadline.get(), &error);
    if (failed(error, "the secret service does not answer")) {
        g_object_unref(s);
        return nullptr;
    }
    g_variant_unref(pong);
    _service = s;
    return _service;
}

bool LibsecretStore::store(const QString& key, const QString& secret) {
    SecretService* s = available() ? service() : nullptr;
    if (!s) return false;
    QByteArray bytes = secret.toUtf8();
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    bytes.fill('\0');
    const QByteArray label = QStringLiteral("Penwick %1").arg(key).toUtf8();
    Deadline deadline(kCallTimeoutMs);
    GError* error = nullptr;
    const bool ok = secret_service_store_sync(s, schema(), Attributes(key).get(), SECRET_COLLECTION_DEFAULT,
                                              label.constData(), value, deadline.get(), &error);
    secret_value_unref(value);
    return !failed(error, "cannot store the secret") && ok;
}

std::optional<QString> LibsecretStore::read(const QString& key) const {
    SecretService* s = available() ? service() : nullptr;
    if (!s) return std::nullopt;
    Deadline deadline(kCallTimeoutMs);
    GError* error = nullptr;
    SecretValue* value = secret_service_lookup_sync(s, schema(), Attributes(key).get(), deadline.get(), &error);
    if (failed(error, "cannot read the secret") || !value) return std::nullopt;
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    QString text = QString::fromUtf8(data, qsizetype(length));
    secret_value_unref(value);
    return text;
}

void LibsecretStore::remove(const QString& key) {
    SecretService* s = available() ? service() : nullptr;
    if (!s) return;
    Deadline deadline(kCallTimeoutMs);
    GError* error = nullptr;
    secret_service_clear_sync(s, schema(), Attributes(key).get(), deadline.get(), &error);
    failed(error, "cannot remove the secret");
}
