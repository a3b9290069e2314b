#pragma once

#include <QString>
#include <chrono>

#include "engine/net/http_transport.h"

/// Settings of the service client, the data model and the login screens, one set per application
/// context. There is
/// no configuration file: these defaults point at the stand-in competition service on loopback,
/// and the host may override them at start (its --service-url option sets `baseUrl`). The service
/// client reads them for every request, so a change applies to the next request. Touched only on
/// the UI thread.
class ServiceSettings {
 public:
  /// Service address up to and including the script path "/api.php".
  QString baseUrl = QStringLiteral("http://127.0.0.1:18642/api.php");
  QString appId = QStringLiteral("2188371");
  /// Sent in every request's query; never written to a log.
  QString appSecret = QStringLiteral("Qm7tVx2KpLw9RbZc4NeYh8Ud3FsGj6Ta");
  QString language = QStringLiteral("zh");
  /// Picture shown for a participant whose answer carries no current entry: a full address, or a
  /// path beginning with "/" on the service's host (so it follows `baseUrl`).
  QString defaultPicture = QStringLiteral("/images/default.png");
  /// The maker's ownership notice under the login title; its default is the text of
  /// "assets/ownership_notice.txt".
  QString ownershipNotice = defaultOwnershipNotice();
  /// Connect and receive time-out of every request.
  std::chrono::milliseconds timeout{20000};
  /// Time a whole request may take, however its bytes trickle in.
  std::chrono::milliseconds deadline = engine::answer_limits::kDeadline;
  /// Largest answer taken for a service call (JSON), a picture and the update archive.
  qint64 maxJsonBytes = engine::answer_limits::kJsonBytes;
  qint64 maxPictureBytes = engine::answer_limits::kPictureBytes;
  qint64 maxArchiveBytes = engine::answer_limits::kArchiveBytes;
  /// Time the update archive's whole download may take.
  std::chrono::milliseconds archiveDeadline = engine::answer_limits::kArchiveDeadline;
  /// Wait before the first repeat of a failed request; each further repeat waits twice as long,
  /// up to `retryMaxDelay`, of which a random part (up to half) is left out so that clients do
  /// not repeat in step.
  std::chrono::milliseconds retryFirstDelay{500};
  std::chrono::milliseconds retryMaxDelay{30000};
  /// Plain http accepted for service and update addresses on another machine (the operator's
  /// --allow-insecure-service); otherwise only https or the loopback.
  bool allowInsecureService = false;

  /// `defaultPicture` as a full address.
  QString defaultPictureUrl() const;
  /// The text of "assets/ownership_notice.txt" without its line end; empty when it is missing.
  static QString defaultOwnershipNotice();
};
