/*
 * Makes participants and avatar pictures in memory, so boards can be drawn without a network: the
 * loader answers a participant's URL with a PNG whose colour is hashed from that URL.
 */
#include "bench_data.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include "engine/ui/image_loader.h"

DataModel::UserList benchParticipants(int count, const QString& prefix) {
  DataModel::UserList list;
  for (int i = 0; i < count; ++i) {
    auto u = std::make_shared<UserVo>();
    u->nickname = prefix + QString::number(i + 1);
    // Zero-padded to six digits after the 8: i = 0 gives 8000001.
    u->uids = QStringLiteral("8%1").arg(i + 1, 6, 10, QLatin1Char('0'));
    u->headerUrl = QStringLiteral("http://img.bench/%1.png").arg(u->nickname);
    u->score1 = 40 + (i * 7) % 50 + 0.37;
    // Every fourth score is 0: i = 4 gets 0, i = 1 gets 66.81.
    u->score2 = i % 4 == 0 ? 0 : 55 + (i * 11) % 40 + 0.81;
    u->ranking = i + 1;
    list.push_back(u);
  }
  return list;
}

QByteArray benchAvatar(const QUrl& url) {
  QImage image(96, 96, QImage::Format_ARGB32);
  image.fill(QColor::fromHsv(int(qHash(url.toString()) % 360), 150, 220));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

std::shared_ptr<engine::ImageLoader> benchImageLoader(engine::Scheduler& scheduler) {
  return std::make_shared<engine::ImageLoader>(
      scheduler,
      [s = &scheduler](const QUrl& url, engine::ImageLoader::FetchDone done) {
        // The closure holds a bare pointer, so the scheduler must outlive the loader.
        s->post([url, done] { done({true, benchAvatar(url), {}}); });
      },
      engine::ImageLoader::Options{});
}
