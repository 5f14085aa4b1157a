/*
 * Copies the wizard's settings into an owned FTP client, connects once and turns the outcome into
 * a text. That text is both emitted through finished() and returned by run(). cancel() sets the
 * flag and calls the client's abort().
 */
#include "album/publish/connectiontest.h"

#include "platform/ftp/ftpclient.h"
#include "platform/ftp/ftperror.h"

namespace publish {

ConnectionTestJob::ConnectionTestJob(ConnectionTestSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_client(std::make_unique<ftp::FtpClient>())
{
}

ConnectionTestJob::~ConnectionTestJob() = default;

void ConnectionTestJob::cancel()
{
    m_cancel = true;
    m_client->abort();
}

QString ConnectionTestJob::run()
{
    const ConnectionTestSettings &s = m_settings;
    ftp::ConnectionSettings &c = m_client->settings;
    c.connectTimeoutMs = s.ConnectTimeoutMs;
    c.readTimeoutMs = s.ReadTimeoutMs;
    UseProxy(c, s.Proxy);
    c.passive = s.Proxy.ProxyPassiveMode;
    c.host = s.Host;
    c.userName = s.User;
    c.password = s.Password;

    QString text;
    try {
        m_client->connect();
        text = QStringLiteral("Connection OK");
    } catch (const ftp::FtpError &error) {
        // Names the proxy when one is enabled, since UseProxy above then sends the client through
        // it.
        text = QStringLiteral("Could not connect to ") + (s.Proxy.ProxyEnabled ? s.Proxy.ProxyName : s.Host)
               + QStringLiteral(" -- ") + error.message();
    }
    // Reached on success and on an FtpError alike, before the text is emitted and returned.
    m_client->disconnect();
    emit finished(text);
    return text;
}

} // namespace publish
