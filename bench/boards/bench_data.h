#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "app/models/data_model.h"

namespace engine {
class Scheduler;
class ImageLoader;
}  // namespace engine

/// Participants as a venue has them: names, ids, two times, an avatar URL each.
DataModel::UserList benchParticipants(int count, const QString& prefix = "Pilot");
/// A 96 × 96 avatar picture, a different colour per URL.
QByteArray benchAvatar(const QUrl& url);
/// A picture loader that serves benchAvatar for every URL through `scheduler`.
std::shared_ptr<engine::ImageLoader> benchImageLoader(engine::Scheduler& scheduler);
