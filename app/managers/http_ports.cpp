/*
 * Builds the endpoint texts that HttpManager posts to: each endpoint operation hands its fixed
 * path to withQuery, which appends values from the settings of the current application context,
 * and withoutQuery cuts them off again for logging.
 */
#include "app/managers/http_ports.h"

#include "app/state/app_context.h"

namespace {
// Encodes the UTF-8 bytes, so a value holding "&" or "=" cannot split the query: "a&b" becomes
// "a%26b". The result is plain ASCII, so fromLatin1 loses nothing.
QString encoded(const QString& value) {
  return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}
}  // namespace

QString HttpPorts::withQuery(const QString& path) {
  const auto& s = app::AppContext::current().settings();
  return path + "?app_id=" + encoded(s.appId) + "&app_secret=" + encoded(s.appSecret) +
         "&language=" + encoded(s.language);
}

QString HttpPorts::withoutQuery(const QString& endpoint) {
  const qsizetype q = endpoint.indexOf(u'?');
  return q < 0 ? endpoint : endpoint.left(q);
}

QString HttpPorts::competitionDetail() {
  return withQuery(QStringLiteral("/competitionDetail"));
}
QString HttpPorts::competitionUserAll() {
  return withQuery(QStringLiteral("/competitionUserAll"));
}
QString HttpPorts::competitionUserTop() {
  return withQuery(QStringLiteral("/competitionUserTop"));
}
QString HttpPorts::competitionGetMatch() {
  return withQuery(QStringLiteral("/competitionGetMatch"));
}
QString HttpPorts::loginQrcode() {
  return withQuery(QStringLiteral("/loginQrcode"));
}
QString HttpPorts::queryLoginQrcode() {
  return withQuery(QStringLiteral("/queryLoginQrcode"));
}
QString HttpPorts::getConfigAll() {
  return withQuery(QStringLiteral("/getConfigAll"));
}
