#pragma once

#include <QByteArray>
#include <map>
#include <memory>
#include <string>

#include "competition_service.h"
#include "engine/core/handle.h"
#include "engine/core/scheduler.h"
#include "engine/net/http_transport.h"
#include "fixture_store.h"
#include "image_catalog.h"

namespace e2e {

/// The stand-in competition service's own answers, served in-process under virtual time: every
/// request the application sends (service calls and pictures) is answered by the stand-in's
/// service code and picture catalogue, on a later turn after a short virtual network delay. The
/// fixtures come from the source tree. Live mode steps on the scheduler, as the stand-in's
/// `--live` steps on its clock.
class InProcessService : public engine::HttpTransport {
 public:
  /// Network delay of every answer, in virtual time.
  static constexpr engine::Millis kDelay{30};

  explicit InProcessService(engine::Scheduler& scheduler,
                            const standin::Options& options = standin::Options{});
  ~InProcessService() override;

  void send(const engine::HttpRequest& request,
            std::function<void(const engine::HttpResponse&)> done) override;

  /// Live mode on from its opening state, stepped every `period` of virtual time.
  void startLive(engine::Millis period);
  standin::CompetitionService& service() { return *service_; }
  /// Service requests answered so far, by endpoint name.
  const std::map<std::string, int>& requests() const { return requests_; }
  /// Answers scheduled and not yet delivered: all, and those carrying pictures.
  std::size_t inFlight() const { return inFlight_; }
  std::size_t picturesInFlight() const { return picturesInFlight_; }

 private:
  engine::HttpResponse answer(const engine::HttpRequest& request);

  engine::Scheduler& scheduler_;
  std::unique_ptr<standin::CompetitionService> service_;
  std::unique_ptr<standin::ImageCatalog> images_;
  std::shared_ptr<engine::CancelState> alive_ = std::make_shared<engine::CancelState>();
  engine::Handle liveClock_;
  std::map<std::string, int> requests_;
  std::size_t inFlight_ = 0;
  std::size_t picturesInFlight_ = 0;
};

}  // namespace e2e
