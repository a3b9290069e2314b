#pragma once

#include <QString>

/// The endpoints of the competition service. Each operation returns the endpoint's path followed
/// by the fixed query "?app_id=…&app_secret=…&language=…" (values from ServiceSettings, read on
/// every call); HttpManager appends it to the base URL.
class HttpPorts {
 public:
  static QString competitionDetail();
  static QString competitionUserAll();
  static QString competitionUserTop();
  static QString competitionGetMatch();
  static QString loginQrcode();
  static QString queryLoginQrcode();
  static QString getConfigAll();

  /// The endpoint text without its query: the only form that may be written to a log.
  static QString withoutQuery(const QString& endpoint);

 private:
  static QString withQuery(const QString& path);
};
