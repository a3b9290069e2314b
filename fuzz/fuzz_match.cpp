// The match answer through the match fetch, as an answer from the network reaches it: the first
// stage and the six stage lists of the bracket. Each input is answered twice, the second time
// over filled reference copies. Besides the sanitizers' checks: one end per fetch, at most one
// change notice per stage, every record holds its slot and every stage list is in slot order.

#include "answer_run.h"
#include "app/managers/event_manager.h"
#include "app/models/data_model.h"

namespace {

void checkSlots(const DataModel::UserList& list, bool sorted) {
  for (size_t i = 0; i < list.size(); ++i) {
    FUZZ_CHECK(list[i] && list[i]->ranking, "match: every record holds its slot");
    if (sorted && i > 0)
      FUZZ_CHECK(*list[i - 1]->ranking <= *list[i]->ranking, "match: stage list in slot order");
  }
}

void fetchMatch(AnswerRun& run, const QByteArray& body) {
  int notices = 0;
  auto sub = EventManager::eventBus().on<UpdateMatchUsersDataEvent>(
      [&notices](const UpdateMatchUsersDataEvent&) { ++notices; });
  run.answerNext("/competitionGetMatch", body);
  int done = 0;
  DataModel::getCompetitionGetMatch(42, [&done] { ++done; });
  run.settle();
  sub.cancel();
  FUZZ_CHECK(done == 1, "match: one end per fetch");
  FUZZ_CHECK(notices <= 6, "match: at most one notice per stage");
  checkSlots(DataModel::finalTopUserslist(), false);
  for (int code = 1; code <= 6; ++code) checkSlots(*DataModel::listForGroupCode(code), true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  AnswerRun::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray body = AnswerRun::bytes(data, size);
  AnswerRun run;
  fetchMatch(run, body);
  fetchMatch(run, body);
  return 0;
}
