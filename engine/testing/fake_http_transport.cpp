/*
 * Plays scripted HTTP answers back through a scheduler, so no network is involved. enqueue and
 * setDefault fill the scripts; send records the request, takes a reply from next and schedules its
 * delivery. A flag shared between the scheduled callback and its entry in deliveries_ tells send
 * which entries to drop and undelivered which to count.
 */
#include "engine/testing/fake_http_transport.h"

#include <algorithm>

namespace engine {

FakeHttpTransport::~FakeHttpTransport() {
  for (const auto& d : deliveries_) d.handle.cancel();
}

FakeHttpTransport::Reply FakeHttpTransport::answer(const QByteArray& body, int status,
                                                   Millis delay) {
  Reply r;
  r.response.ok = true;
  r.response.status = status;
  r.response.body = body;
  r.delay = delay;
  return r;
}

FakeHttpTransport::Reply FakeHttpTransport::failure(const QString& error, Millis delay) {
  Reply r;
  r.response.error = error;
  r.delay = delay;
  return r;
}

FakeHttpTransport::Reply FakeHttpTransport::hang() {
  Reply r;
  r.hang = true;
  return r;
}

void FakeHttpTransport::enqueue(const QString& path, Reply reply) {
  for (auto& [p, script] : scripts_) {
    if (p == path) {
      script.queued.push_back(std::move(reply));
      return;
    }
  }
  scripts_.push_back({path, Script{{std::move(reply)}, std::nullopt}});
}

void FakeHttpTransport::setDefault(const QString& path, Reply reply) {
  for (auto& [p, script] : scripts_) {
    if (p == path) {
      script.fallback = std::move(reply);
      return;
    }
  }
  scripts_.push_back({path, Script{{}, std::move(reply)}});
}

FakeHttpTransport::Reply FakeHttpTransport::next(const QUrl& url) {
  const QString path = url.path();
  for (auto& [p, script] : scripts_) {
    // Scripts are tried in the order first added, by path suffix. With "/b" scripted before
    // "/a/b", a request for "/a/b" takes the replies of "/b" first and reaches the second script
    // only when the first has neither a queued reply nor a default.
    if (!path.endsWith(p)) continue;
    if (!script.queued.empty()) {
      Reply r = std::move(script.queued.front());
      script.queued.pop_front();
      return r;
    }
    if (script.fallback) return *script.fallback;
  }
  return hang();
}

void FakeHttpTransport::send(const HttpRequest& request,
                             std::function<void(const HttpResponse&)> done) {
  requests_.push_back(request);
  Reply reply = next(request.url);
  Millis delay = reply.delay;
  if (reply.hang) {
    // The request's own time-out replaces the scripted delay: with 3000 ms, the failure arrives
    // after 3000 ms of scheduler time.
    delay = request.timeout;
    reply.response = HttpResponse{};
    reply.response.error = QStringLiteral("timed out after %1 ms").arg(request.timeout.count());
  }
  // Dropping delivered entries here keeps the list from growing with every request.
  std::erase_if(deliveries_, [](const Delivery& d) { return *d.delivered; });
  auto delivered = std::make_shared<bool>(false);
  // The flag is set before done runs, so a callback that calls undelivered() does not count its
  // own answer.
  Handle handle =
      scheduler_->after(delay, [delivered, response = reply.response, done = std::move(done)] {
        *delivered = true;
        if (done) done(response);
      });
  deliveries_.push_back({handle, delivered});
}

std::size_t FakeHttpTransport::countFor(const QString& path) const {
  return std::size_t(std::count_if(requests_.begin(), requests_.end(), [&](const HttpRequest& r) {
    return r.url.path().endsWith(path);
  }));
}

std::size_t FakeHttpTransport::undelivered() const {
  return std::size_t(std::count_if(deliveries_.begin(), deliveries_.end(), [](const Delivery& d) {
    return !*d.delivered && d.handle.active();
  }));
}

}  // namespace engine
