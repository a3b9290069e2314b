/*
 * Computes each HTTP answer in process at the moment of sending and hands it over later through
 * the scheduler. send() calls answer() first, then keeps the finished response for kDelay, so a
 * live tick in between does not change it. Deliveries and the live clock share one scheduler, and
 * both are cut off when the object is destroyed.
 */
#include "in_process_service.h"

#include <QUrlQuery>

#include "standin_server.h"

namespace e2e {
namespace {

const std::string kOrigin = "http://standin.test";
const QString kServicePrefix = QStringLiteral("/api.php/");
const QString kImagesPrefix = QStringLiteral("/images/");

// ok is true even for 404 answers, so only status tells them apart.
engine::HttpResponse reply(int status, const std::string& body) {
  engine::HttpResponse r;
  r.ok = true;
  r.status = status;
  r.body = QByteArray::fromStdString(body);
  return r;
}

}  // namespace

InProcessService::InProcessService(engine::Scheduler& scheduler, const standin::Options& options)
    : scheduler_(scheduler),
      service_(std::make_unique<standin::CompetitionService>(
          options,
          standin::FixtureStore::load(QStringLiteral(ZV_SOURCE_DIR "/standin/fixtures"),
                                      kOrigin + "/images"),
          kOrigin)) {
  // Needs service_ already built; the callback asks it for the QR text through this.
  images_ = std::make_unique<standin::ImageCatalog>(
      service_->fixtures(), [this](int id) { return service_->loginQrText(id); });
}

// Scheduled deliveries share alive_, so they can still read the flag once this object is gone.
InProcessService::~InProcessService() {
  alive_->cancelled = true;
  liveClock_.cancel();
}

void InProcessService::startLive(engine::Millis period) {
  service_->setLive(true);
  liveClock_.cancel();
  liveClock_ = scheduler_.every(period, [this] { service_->clockTick(); });
}

engine::HttpResponse InProcessService::answer(const engine::HttpRequest& request) {
  const QString path = request.url.path();
  if (path.startsWith(kImagesPrefix)) {
    const auto png = images_->png(path.mid(kImagesPrefix.size()).toStdString());
    return png ? reply(200, *png) : reply(404, "no such picture");
  }
  // The prefix may sit deeper in the path: "/x/api.php/login" gives "login".
  const qsizetype at = path.indexOf(kServicePrefix);
  const std::string endpoint =
      at < 0 ? std::string() : path.mid(at + kServicePrefix.size()).toStdString();
  if (!standin::CompetitionService::isEndpoint(endpoint))
    return reply(404, R"({"code":404,"msg":"Unknown endpoint","data":null})");
  // Counted at sending, after the endpoint check, so pictures and unknown endpoints are left out.
  ++requests_[endpoint];
  const standin::Params query =
      standin::parseFormText(request.url.query(QUrl::FullyEncoded).toStdString());
  const standin::Params form = standin::parseFormText(request.body.toStdString());
  return reply(200, service_->answer(endpoint, query, form).dump());
}

void InProcessService::send(const engine::HttpRequest& request,
                            std::function<void(const engine::HttpResponse&)> done) {
  engine::HttpResponse response = answer(request);
  const bool picture = request.url.path().startsWith(kImagesPrefix);
  ++inFlight_;
  picturesInFlight_ += picture;
  scheduler_.after(kDelay, [this, alive = alive_, picture, response = std::move(response),
                            done = std::move(done)] {
    if (alive->cancelled) return;
    // Counters drop before done runs, so the callback no longer sees its own answer in flight.
    --inFlight_;
    picturesInFlight_ -= picture;
    done(response);
  });
}

}  // namespace e2e
