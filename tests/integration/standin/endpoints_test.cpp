// The stand-in's answers as the application reads them: every endpoint's shape, the pictures
// its addresses name, credentials and parameter checks.
#include <ZXing/ReadBarcode.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "support/standin_suite.h"

namespace zv::integration {
namespace {

using nlohmann::json;

bool readsAsNumber(const json& value) {
  if (value.is_number()) return true;
  if (!value.is_string()) return false;
  try {
    size_t used = 0;
    std::stod(value.get<std::string>(), &used);
    return used == value.get<std::string>().size();
  } catch (const std::exception&) {
    return false;
  }
}

bool hasNonAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return true;
  }
  return false;
}

// Every text in `value` that starts with "http://".
void collectAddresses(const json& value, std::set<std::string>& out) {
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    if (text.rfind("http://", 0) == 0) out.insert(text);
  } else if (value.is_structured()) {
    for (const auto& child : value) collectAddresses(child, out);
  }
}

class StandinEndpoints : public StandinSuite {
 protected:
  std::string origin() const { return standin_->origin().toStdString(); }
  std::string pathOf(const std::string& address) const {
    EXPECT_EQ(address.rfind(origin() + "/", 0), 0u) << address << " does not point at this server";
    return address.substr(origin().size());
  }
};

// Catches a detail that the client cannot open: wrong id/code lookup, a missing track, or image
// addresses that do not point at the bound port.
TEST_F(StandinEndpoints, DetailIsFoundByTwoDigitIdOrByLongerCode) {
  struct Case {
    const char* field;
    const char* value;
    int id;
    int fpvType;
  };
  for (const Case& c :
       {Case{"id", "42", 42, 1}, Case{"code", "583104", 1057, 0}, Case{"code", "4242", 42, 1}}) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    const json answer = call("competitionDetail", {{c.field, c.value}});
    ASSERT_EQ(answer["code"], 200);
    const json& detail = answer["data"]["detail"];
    EXPECT_EQ(detail["id"], c.id);
    EXPECT_EQ(detail["fpv_type"], c.fpvType);
    EXPECT_TRUE(detail["name"].is_string());
    EXPECT_TRUE(detail["competition_time_text"].is_string());
    EXPECT_TRUE(detail["competition_address"].is_string());
    pathOf(detail["type"]["image"]);
    pathOf(detail["type1"]["track_image"]);
    EXPECT_FALSE(detail["type1"]["track_path"].get<std::string>().empty());
    std::stringstream points(detail["type1"]["track_point"].get<std::string>());
    int count = 0;
    for (std::string piece; std::getline(points, piece, ',');) {
      EXPECT_TRUE(readsAsNumber(piece)) << piece;
      ++count;
    }
    EXPECT_GE(count, 2);
  }
  EXPECT_EQ(call("competitionDetail", {{"id", "42"}})["data"]["detail"]["type1"]["track_point"],
            "0,0.154,0.286,0.468,0.646,0.86,1");
}

// Catches a participant list the boards cannot fill: too few entries, fields missing, scores
// that are not numbers, or no CJK names to exercise the fonts.
TEST_F(StandinEndpoints, ParticipantListsCarryEveryField) {
  for (const char* competition : {"42", "1057"}) {
    SCOPED_TRACE(competition);
    const json all = call("competitionUserAll", {{"competition_id", competition}});
    ASSERT_EQ(all["code"], 200);
    const json& list = all["data"]["list"];
    ASSERT_GE(list.size(), 40u);
    int cjk = 0, latin = 0, withoutEntry = 0, withoutFlight = 0;
    std::set<std::string> uids;
    for (const json& p : list) {
      ASSERT_FALSE(p["uids"].is_null());
      uids.insert(p["uids"].dump());
      EXPECT_TRUE(p["nickname"].is_string());
      pathOf(p["avatar"]);
      EXPECT_TRUE(readsAsNumber(p["score1"])) << p.dump();
      EXPECT_TRUE(readsAsNumber(p["score2"])) << p.dump();
      (hasNonAscii(p["nickname"]) ? cjk : latin)++;
      if (!p.contains("entryCompetitionCurrent")) ++withoutEntry;
      if (!p.contains("userFlight")) ++withoutFlight;
    }
    EXPECT_EQ(uids.size(), list.size()) << "uids repeat";
    EXPECT_GT(cjk, 5);
    EXPECT_GT(latin, 5);
    EXPECT_GT(withoutEntry, 0);
    EXPECT_GT(withoutFlight, 0);

    const json top = call("competitionUserTop", {{"competition_id", competition}});
    ASSERT_EQ(top["code"], 200);
    const json& ranked = top["data"]["list"];
    ASSERT_GE(ranked.size(), 27u);
    double previous = 0;
    for (size_t i = 0; i < ranked.size(); ++i) {
      EXPECT_EQ(ranked[i]["ranking"], static_cast<int>(i) + 1);
      const double score = std::stod(ranked[i]["score"].get<std::string>());
      EXPECT_GE(score, previous) << "the top list is ordered by time";
      previous = score;
    }
  }
}

// Catches match data that breaks the bracket: wrong stage sizes, slot texts of another stage,
// or slots missing or doubled.
TEST_F(StandinEndpoints, MatchDataFillsEveryStage) {
  const json answer = call("competitionGetMatch", {{"competition_id", "42"}});
  ASSERT_EQ(answer["code"], 200);
  const json& data = answer["data"];
  ASSERT_EQ(data["audition"].size(), 27u);
  for (size_t i = 0; i < 27; ++i) EXPECT_EQ(data["audition"][i]["ranking"], int(i) + 1);
  const std::pair<const char*, int> stages[] = {{"c", 18}, {"b", 12}, {"a", 8},
                                                {"s", 4},  {"ss", 4}, {"sss", 3}};
  for (const auto& [key, size] : stages) {
    SCOPED_TRACE(key);
    ASSERT_EQ(data[key].size(), static_cast<size_t>(size));
    std::set<int> places;
    for (const json& e : data[key]) {
      const std::string contest = e["contest"];
      ASSERT_EQ(contest.rfind(key, 0), 0u) << contest;
      // The slot follows the stage letters; "s" slots must not be read from "ss" ones.
      const std::string digits = contest.substr(std::string(key).size());
      ASSERT_FALSE(digits.empty());
      ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(digits[0]))) << contest;
      places.insert(std::stoi(digits));
      EXPECT_FALSE(e["uids"].is_null());
      EXPECT_TRUE(e["nickname"].is_string());
    }
    EXPECT_EQ(places.size(), static_cast<size_t>(size));
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(*places.rbegin(), size);
  }
  bool advancedSomewhere = false;
  for (const json& e : data["audition"]) advancedSomewhere |= e.value("is_jin", false);
  EXPECT_TRUE(advancedSomewhere);
}

// Catches image addresses that lead nowhere or to something that is not a picture, and
// avatars that all look the same.
TEST_F(StandinEndpoints, EveryImageAddressServesAPng) {
  std::set<std::string> addresses;
  collectAddresses(call("competitionDetail", {{"id", "42"}}), addresses);
  collectAddresses(call("competitionDetail", {{"code", "583104"}}), addresses);
  collectAddresses(call("competitionUserAll", {{"competition_id", "42"}}), addresses);
  collectAddresses(call("loginQrcode", {{"login_source", "Mac"}}), addresses);
  addresses.insert(origin() + "/images/default.png");
  std::set<std::string> avatars;
  int checked = 0;
  for (const std::string& address : addresses) {
    const HttpReply reply = standin().get(pathOf(address));
    ASSERT_EQ(reply.status, 200) << address;
    EXPECT_EQ(reply.header("content-type"), "image/png");
    ASSERT_EQ(reply.body.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << address;
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(reply.body)).isNull()) << address;
    if (address.find("/avatars/") != std::string::npos) avatars.insert(reply.body);
    ++checked;
  }
  EXPECT_GT(checked, 45);
  EXPECT_GT(avatars.size(), 40u) << "avatars must be distinct";
  for (const char* unknown : {"/images/avatars/99999.png", "/images/tracks/7.png",
                              "/images/..%2Fetc%2Fpasswd", "/images/qrcode/1.png"}) {
    EXPECT_EQ(standin().get(unknown).status, 404) << unknown;
  }
}

// Catches a login QR code that a phone could not read, or that carries another attempt's id.
TEST_F(StandinEndpoints, LoginQrCodeIsAScannablePng) {
  const json answer = call("loginQrcode", {{"login_source", "Mac"}});
  ASSERT_EQ(answer["code"], 200);
  const std::string id = answer["data"]["id"];
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(std::all_of(id.begin(), id.end(), ::isdigit)) << "id is a text holding an integer";
  const HttpReply png = standin().get(pathOf(answer["data"]["qrcode"]));
  ASSERT_EQ(png.status, 200);
  const QImage image = QImage::fromData(QByteArray::fromStdString(png.body))
                           .convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(image.isNull());
  const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(image.bytesPerLine()));
  const ZXing::Result result = ZXing::ReadBarcode(view);
  ASSERT_TRUE(result.isValid());
  EXPECT_EQ(result.format(), ZXing::BarcodeFormat::QRCode);
  EXPECT_EQ(result.text().rfind("zvlogin:" + id + ":", 0), 0u) << result.text();
}

// Catches a service that accepts any caller, or refuses without the "code"/"msg" the client
// shows.
TEST_F(StandinEndpoints, WrongCredentialsAnswerCode401WithMessage) {
  struct Case {
    const char* name;
    const char* appId;
    const char* appSecret;
  };
  for (const Case& c :
       {Case{"wrong secret", kAppId.c_str(), "nope"}, Case{"wrong id", "other", kAppSecret.c_str()},
        Case{"both empty", "", ""}}) {
    SCOPED_TRACE(c.name);
    const HttpReply reply = standin().callService("competitionUserAll", {{"competition_id", "42"}},
                                                  c.appId, c.appSecret);
    ASSERT_EQ(reply.status, 200);
    const json answer = jsonOf(reply);
    EXPECT_EQ(answer["code"], 401);
    EXPECT_FALSE(answer["msg"].get<std::string>().empty());
    EXPECT_TRUE(answer["data"].is_null());
  }
}

// Catches a stand-in that ignores a secret given in its environment or in a file, compares it
// before form decoding ('+' is not a space), or still takes a secret from the command line, where
// every user of the machine can read it in the process list.
TEST(StandinSecret, ComesFromTheEnvironmentOrAFileNeverTheCommandLine) {
  const auto code = [](const StandinProcess& process, const std::string& secret) {
    return jsonOf(
        process.callService("getConfigAll", {{"name", "gp_login"}}, kAppId, secret))["code"];
  };
  StandinProcess fromEnvironment({"--quiet"}, {"STANDIN_APP_SECRET=a+b c"});
  ASSERT_TRUE(fromEnvironment.started()) << fromEnvironment.error();
  EXPECT_EQ(code(fromEnvironment, "a+b c"), 200);
  EXPECT_EQ(code(fromEnvironment, "a b c"), 401);
  EXPECT_EQ(code(fromEnvironment, kAppSecret), 401);

  QTemporaryDir dir;
  const auto write = [&](const char* name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return dir.filePath(name).toStdString();
  };
  const std::string secretFile = write("secret", "from the file\n");
  StandinProcess fromFile({"--quiet", "--app-secret-file", secretFile},
                          {"STANDIN_APP_SECRET=from the environment"});
  ASSERT_TRUE(fromFile.started()) << fromFile.error();
  EXPECT_EQ(code(fromFile, "from the file"), 200) << "the line end is not part of the secret";
  EXPECT_EQ(code(fromFile, "from the environment"), 401) << "the named file wins";

  const std::vector<std::string> refused[] = {
      {"--app-secret", "on the command line"},
      {"--app-secret-file", dir.filePath("none").toStdString()},
      {"--app-secret-file", write("empty", "\n")}};
  for (const auto& args : refused) {
    StandinProcess process(args);
    EXPECT_FALSE(process.started()) << args[0] << " " << args[1];
  }
}

// Catches requests the service would misread: missing or non-numeric ids, unknown
// competitions, endpoints or methods, each with its own non-200 code.
TEST_F(StandinEndpoints, BadRequestsGetAMessageNotAGuess) {
  struct Case {
    const char* endpoint;
    FormFields fields;
    int code;
  };
  const Case cases[] = {
      {"competitionUserAll", {}, 400},
      {"competitionUserAll", {{"competition_id", "4x"}}, 400},
      {"competitionUserTop", {{"competition_id", "9999"}}, 404},
      {"competitionDetail", {{"id", "77"}}, 404},
      {"competitionDetail", {{"code", "123"}}, 404},
      {"queryLoginQrcode", {{"id", "5"}}, 404},
      {"getConfigAll", {{"name", "unknown"}}, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint + std::string(" ") + formBody(c.fields));
    const json answer = call(c.endpoint, c.fields);
    EXPECT_EQ(answer["code"], c.code);
    EXPECT_FALSE(answer["msg"].get<std::string>().empty());
  }
  EXPECT_EQ(standin().callService("noSuchEndpoint").status, 404);
  EXPECT_EQ(standin().get("/api.php/competitionUserAll").status, 405);
}

}  // namespace
}  // namespace zv::integration
