// Participant records through the all-participants and the top fetch, exactly as an answer from
// the network reaches them (HttpManager decodes the bytes, DataModel reads the lists). Each input
// is answered twice to each fetch, so the second answer meets a filled reference copy. Besides
// the sanitizers' checks it holds the fetches to their promises: one result per fetch, complete
// records only, and a list that is either the new one or left as it was.

#include "answer_run.h"
#include "app/models/data_model.h"

namespace {

void fetchAll(AnswerRun& run, const QByteArray& body) {
  const DataModel::UserList before = DataModel::allUserslist();
  run.answerNext("/competitionUserAll", body);
  int results = 0;
  bool ok = false;
  DataModel::getCompetitionUserAll(
      42,
      [&](bool r) {
        ++results;
        ok = r;
      },
      [] {});
  run.settle();
  FUZZ_CHECK(results == 1, "all participants: one result per fetch");
  const DataModel::UserList& now = DataModel::allUserslist();
  if (!ok) FUZZ_CHECK(now == before || now.empty(), "all participants: a failure keeps the list");
  for (const auto& vo : now)
    FUZZ_CHECK(vo && vo->score1 && vo->score2, "all participants: both scores read");
}

void fetchTop(AnswerRun& run, const QByteArray& body) {
  run.answerNext("/competitionUserTop", body);
  int done = 0;
  DataModel::getCompetitionUserTop(42, [&done] { ++done; });
  run.settle();
  FUZZ_CHECK(done == 1, "top: one end per fetch");
  for (const auto& vo : DataModel::topUserslist()) FUZZ_CHECK(vo && vo->score1, "top: score read");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  AnswerRun::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray body = AnswerRun::bytes(data, size);
  AnswerRun run;
  for (int round = 0; round < 2; ++round) {
    fetchAll(run, body);
    fetchTop(run, body);
  }
  return 0;
}
