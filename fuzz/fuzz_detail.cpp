// The competition detail through the detail fetch, as an answer from the network reaches it, and
// the track path it carries through the path parser and the measurements the camera page makes.
// Each input is answered twice, the second time over the first one's result. Besides the
// sanitizers' checks: one outcome per fetch, a loaded detail is complete, and a failed one
// changes nothing.

#include <cmath>

#include "answer_run.h"
#include "app/models/data_model.h"
#include "app/untils/my_consts.h"
#include "engine/geometry/svg_path.h"

namespace {

void measureTrack(const QString& trackPath) {
  const QPainterPath contour = engine::firstContour(engine::SvgPath::parse(trackPath).path);
  const double length = contour.length();
  if (contour.elementCount() > 0 && length > 0)
    contour.pointAtPercent(contour.percentAtLength(length / 2));
}

void fetchDetail(AnswerRun& run, const QByteArray& body) {
  const auto before = DataModel::titleVo();
  const int idBefore = MyConsts::competitionId();
  run.answerNext("/competitionDetail", body);
  int outcomes = 0;
  auto result = DataModel::DetailResult::failed;
  DataModel::getCompetitionDetail(42, [&](DataModel::DetailResult r) {
    ++outcomes;
    result = r;
  });
  run.settle();
  FUZZ_CHECK(outcomes == 1, "detail: one outcome per fetch");
  const auto& title = DataModel::titleVo();
  switch (result) {
    case DataModel::DetailResult::loaded:
      FUZZ_CHECK(title && !title->trackPoints.empty(), "detail: loaded title with track points");
      for (double p : title->trackPoints) FUZZ_CHECK(std::isfinite(p), "detail: finite points");
      measureTrack(title->trackPath);
      break;
    case DataModel::DetailResult::refused:
      FUZZ_CHECK(!title, "detail: a refusal clears the title");
      break;
    case DataModel::DetailResult::failed:
      FUZZ_CHECK(title == before && MyConsts::competitionId() == idBefore,
                 "detail: a failure changes nothing");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  AnswerRun::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray body = AnswerRun::bytes(data, size);
  AnswerRun run;
  fetchDetail(run, body);
  fetchDetail(run, body);
  return 0;
}
