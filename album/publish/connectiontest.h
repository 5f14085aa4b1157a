#pragma once

#include "album/publish/proxysettings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace ftp {
class FtpClient;
}

namespace publish {

// What the set-up wizard's connection test logs in with: the host and login
// as typed, through the proxy settings, in the proxy dialog's passive mode.
struct ConnectionTestSettings
{
    QString Host, User, Password;
    ProxySettings Proxy;
    int ConnectTimeoutMs = 30000;
    int ReadTimeoutMs = 60000;
};

// One login to the FTP server and out again. run() blocks; the wizard runs it
// on a worker thread and shows the text finished() carries. cancel() from any
// thread ends it within moments.
class ConnectionTestJob : public QObject
{
    Q_OBJECT

public:
    explicit ConnectionTestJob(ConnectionTestSettings settings, QObject *parent = nullptr);
    ~ConnectionTestJob() override;

    // "Connection OK", or "Could not connect to " + the proxy's name (through
    // a proxy) or the host, " -- " and the reason.
    QString run();
    void cancel();
    bool cancelled() const { return m_cancel.load(); }

signals:
    void finished(const QString &text);

private:
    ConnectionTestSettings m_settings;
    std::unique_ptr<ftp::FtpClient> m_client;
    std::atomic<bool> m_cancel = false;
};

} // namespace publish
