/*
 * Loads the standings of one competition and publishes them to the shared lists of the current
 * context. An answer passes through three steps: the lists are parsed into locals, then moved into
 * CompetitionData, then each stage's length is compared with its reference copy, which may fire an
 * event. A FormatError in the first step ends the fetch before a shared list is touched. One table
 * of stages drives both parsing and publishing.
 */
#include <QJsonArray>

#include "app/json/format_error.h"
#include "app/managers/event_manager.h"
#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/managers/service_answer.h"
#include "app/models/data_model.h"
#include "app/models/user_list_parser.h"
#include "app/state/app_context.h"
#include "engine/core/log.h"

namespace {

// One stage of the bracket: its key in "data", how many leading letters of "contest" name the
// stage, and the shared list it fills.
struct Stage {
  const char* key;
  int letters;
  // A member pointer rather than a reference, so the static table works for whichever context is
  // current when an answer arrives.
  DataModel::UserList CompetitionData::*list;
};

// In the order the lists are rebuilt.
const std::array<Stage, 6>& stages() {
  static const std::array<Stage, 6> s = {{{"sss", 3, &CompetitionData::finalTopUserslistSSS},
                                          {"ss", 2, &CompetitionData::finalTopUserslistSS},
                                          {"s", 1, &CompetitionData::finalTopUserslistS},
                                          {"a", 1, &CompetitionData::finalTopUserslistA},
                                          {"b", 1, &CompetitionData::finalTopUserslistB},
                                          {"c", 1, &CompetitionData::finalTopUserslistC}}};
  return s;
}

// "data" → key as an array; an absent or null stage counts as empty.
QJsonArray stageArray(const QJsonObject& data, const char* key) {
  const QJsonValue v = data.value(QString::fromLatin1(key));
  if (v.isNull() || v.isUndefined()) return {};
  // Caught in fetchMatchAnswered, so one stage of the wrong type rejects the whole answer,
  // audition included.
  if (!v.isArray()) throw FormatError(QStringLiteral("Not a list: \"%1\"").arg(key));
  return v.toArray();
}

// A stage list whose length differs from its reference copy announces itself and becomes the
// new reference.
void lengthChangeTest(const DataModel::UserList& list, DataModel::UserList& reference) {
  // Only sizes count: 8 pilots replaced by 8 others return here, while going from 8 to 0 fires.
  if (list.size() == reference.size()) return;
  EventManager::eventBus().fire(UpdateMatchUsersDataEvent{});
  reference = list;
}

}  // namespace

void DataModel::getCompetitionGetMatch(int competitionId, std::function<void()> onDone) {
  fetchMatchAnswered(competitionId, [onDone = std::move(onDone)](bool) {
    if (onDone) onDone();
  });
}

void DataModel::fetchMatchAnswered(int competitionId, std::function<void(bool)> onDone) {
  // The default true serves the bare done() after publishing; the failure paths pass false.
  auto done = [onDone = std::move(onDone)](bool answered = true) {
    if (onDone) onDone(answered);
  };
  HttpManager::getInstance().post(
      HttpPorts::competitionGetMatch(), {{QStringLiteral("competition_id"), qint64(competitionId)}},
      [done](const HttpAnswer& answer) {
        const ServiceAnswer reply("getCompetitionGetMatch", answer);
        if (!reply.succeeded()) return done(false);
        UserList audition;
        std::array<UserList, 6> built;
        try {
          const QJsonObject data = reply.data();
          audition = UserListParser::audition(stageArray(data, "audition"));
          for (size_t i = 0; i < stages().size(); ++i)
            built[i] =
                UserListParser::stage(stageArray(data, stages()[i].key), stages()[i].letters);
        } catch (const FormatError& e) {
          engine::logLine("getCompetitionGetMatch error", e.text());
          return done(false);
        }
        // The audition list is not compared with a reference copy here, so replacing it fires
        // nothing by itself.
        finalTopUserslist() = std::move(audition);
        CompetitionData& shared = app::AppContext::current().data();
        // The index and the dot bind tighter than .*, so the member pointer is picked first and
        // then applied to the context's data.
        for (size_t i = 0; i < stages().size(); ++i) shared.*stages()[i].list = std::move(built[i]);
        // The tests start once all six lists are in place, so a listener told about one stage
        // never finds another still holding the previous answer.
        _updateTopUsersA();
        _updateTopUsersB();
        _updateTopUsersC();
        _updateTopUsersS();
        _updateTopUsersSS();
        _updateTopUsersSSS();
        done();
      });
}

void DataModel::_updateTopUsersA() {
  lengthChangeTest(finalTopUserslistA(), lastFinalTopUserslistA());
}
void DataModel::_updateTopUsersB() {
  lengthChangeTest(finalTopUserslistB(), lastFinalTopUserslistB());
}
void DataModel::_updateTopUsersC() {
  lengthChangeTest(finalTopUserslistC(), lastFinalTopUserslistC());
}
void DataModel::_updateTopUsersS() {
  lengthChangeTest(finalTopUserslistS(), lastFinalTopUserslistS());
}
void DataModel::_updateTopUsersSS() {
  lengthChangeTest(finalTopUserslistSS(), lastFinalTopUserslistSS());
}
void DataModel::_updateTopUsersSSS() {
  lengthChangeTest(finalTopUserslistSSS(), lastFinalTopUserslistSSS());
}
