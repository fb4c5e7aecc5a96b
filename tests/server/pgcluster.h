#pragma once

// PostgreSQL servers of a test's own, for tests that restart, stop or promote them:
// a primary, optionally a streaming standby made from it with pg_basebackup -R, and
// optionally TLS with a certificate authority and a server certificate made with
// openssl. Each server lives in a private temporary folder, listens on a socket there
// and on 127.0.0.1 at a free port, and is stopped and removed when the cluster goes.
// As root the servers run as the postgres user.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace ym::server::test {

class PgTestCluster final
{
public:
    enum Node { Primary = 0, Standby = 1 };

    PgTestCluster();
    ~PgTestCluster(); // stops every server
    PgTestCluster(const PgTestCluster &) = delete;
    PgTestCluster &operator=(const PgTestCluster &) = delete;

    // Why no server can be made here (no PostgreSQL installed), or empty.
    static QString unavailableReason();

    // Makes and starts the primary; with `tls` it takes only TLS connections over TCP
    // (hostssl) and serves a certificate for "localhost" signed by rootCertificate().
    bool startPrimary(bool tls, QString *error);
    // A streaming standby of the running primary (pg_basebackup -R), started.
    bool startStandby(QString *error);

    // "host=<socket folder> port=<port> dbname=… user=postgres" of one server.
    QString socketConnInfo(Node node, const QString &dbname) const;
    // Both servers, primary first, finding the one that takes writes.
    QString failoverConnInfo(const QString &dbname) const;
    int port(Node node) const { return m_nodes.at(node).port; }

    // The certificate authority that signed the server's certificate, and another
    // one that did not.
    QString rootCertificate() const;
    QString otherRootCertificate() const;

    // pg_ctl on one server: "stop", "start", "restart", "promote", with -m MODE.
    bool control(Node node, const QStringList &arguments, QString *error = nullptr);

private:
    struct Server
    {
        QString folder;
        int port = 0;
        bool running = false;
    };
    bool run(const QString &program, const QStringList &arguments, QString *error,
             bool asPostgres = true);
    bool makeCertificates(QString *error);
    QString pgBin(const char *program) const;

    QTemporaryDir m_dir;
    QString m_bin;
    std::vector<Server> m_nodes;
};

} // namespace ym::server::test
