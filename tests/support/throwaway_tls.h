#pragma once
// A throwaway CA and a server certificate for 127.0.0.1 signed by it (made with the openssl tool
// once per test program), and the CA trusted by this process only.
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace testutil {

// A CA and a server certificate for 127.0.0.1 signed by it, made once per test program.
struct Tls {
    QString ca, cert, key;
    bool ok = false;
};
inline const Tls& throwawayTls() {
    static QTemporaryDir dir;
    static Tls tls = [] {
        Tls t;
        t.ca = dir.filePath(QStringLiteral("ca.pem"));
        t.cert = dir.filePath(QStringLiteral("cert.pem"));
        t.key = dir.filePath(QStringLiteral("key.pem"));
        const QString caKey = dir.filePath(QStringLiteral("ca.key")), csr = dir.filePath(QStringLiteral("s.csr")),
                      ext = dir.filePath(QStringLiteral("ext.cnf"));
        QFile e(ext);
        if (!e.open(QIODevice::WriteOnly)) return t;
        e.write("subjectAltName=IP:127.0.0.1\n");
        e.close();
        auto run = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        t.ok = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Penwick test CA", "-days", "2",
                    "-keyout", caKey, "-out", t.ca}) &&
               run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", t.key, "-out", csr}) &&
               run({"x509", "-req", "-in", csr, "-CA", t.ca, "-CAkey", caKey, "-CAcreateserial", "-days", "2",
                    "-extfile", ext, "-out", t.cert});
        if (t.ok) {
            // Trusted by this process only.
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            auto cas = conf.caCertificates();
            cas += QSslCertificate::fromPath(t.ca);
            conf.setCaCertificates(cas);
            QSslConfiguration::setDefaultConfiguration(conf);
        }
        return t;
    }();
    return tls;
}

}  // namespace testutil
