#include "app/managers/router_manager.h"

#include "app/pages/cam_page.h"
#include "app/pages/competition_detail_page.h"
#include "app/pages/competition_page02.h"
#include "app/pages/competition_page03.h"
#include "app/pages/competition_page04.h"
#include "app/pages/login_page.h"
#include "app/pages/main_page.h"
#include "app/pages/main_video.h"
#include "app/pages/main_video02.h"
#include "app/pages/main_video03.h"
#include "app/pages/scan_page.h"
#include "app/pages/user_qrcode_login_page.h"
#include "app/state/app_context.h"
#include "engine/navigation/page.h"

// The route table: it names every screen, so it lives here beside MyApp rather than with the
// navigation operations in managers/.
namespace {
using engine::Millis;
using engine::RouteEntry;
using engine::Transition;
namespace curves = engine::curves;

std::vector<RouteEntry> buildRoutes() {
  const Millis ms700(700), ms1000(1000);
  std::vector<RouteEntry> routes = {
      RouteEntry{"/userLogin",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   return std::make_unique<UserQrcodeLoginPage>(
                       app::AppContext::current().scheduler());
                 },
                 Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/login",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   return std::make_unique<LoginPage>(app::AppContext::current().scheduler());
                 },
                 Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/scanPage",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   return std::make_unique<ScanPage>(app::AppContext::current().scheduler());
                 },
                 Transition::Fade, std::nullopt, std::nullopt},
      RouteEntry{"/main",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   return std::make_unique<MainPage>(app::AppContext::current().scheduler());
                 },
                 Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/topPage",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   return std::make_unique<CompetitionPage02>(
                       app::AppContext::current().scheduler());
                 },
                 Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/video",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   return std::make_unique<MainVideo>(app::AppContext::current().scheduler());
                 },
                 Transition::FadeIn, ms1000, curves::easeOutCubic()},
      RouteEntry{"/video02",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   const int randomNum = VideoMedia::current().randomInt(3);
                   return std::make_unique<MainVideo02>(app::AppContext::current().scheduler(),
                                                        randomNum);
                 },
                 Transition::FadeIn, ms1000, curves::easeOutCubic()},
      RouteEntry{"/video03",
                 [](const QVariantList& arguments) -> std::unique_ptr<engine::Page> {
                   return MainVideo03::fromArguments(app::AppContext::current().scheduler(),
                                                     arguments);
                 },
                 Transition::FadeIn, ms1000, curves::easeOutCubic()},
      RouteEntry{"/finalMatch",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   return std::make_unique<CompetitionPage03>(
                       app::AppContext::current().scheduler());
                 },
                 Transition::FadeIn, std::nullopt, std::nullopt},
      RouteEntry{"/top3Page",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   return std::make_unique<CompetitionPage04>(
                       app::AppContext::current().scheduler());
                 },
                 Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/CompetitionDetailPage",
                 [](const QVariantList& arguments) -> std::unique_ptr<engine::Page> {
                   return CompetitionDetailPage::fromArguments(
                       app::AppContext::current().scheduler(), arguments);
                 },
                 Transition::FadeIn, std::nullopt, std::nullopt},
      RouteEntry{"/competitionDetailCameraPage",
                 [](const QVariantList& args) -> std::unique_ptr<engine::Page> {
                   // [group code, participant positions or rankings]
                   std::vector<int> participants;
                   if (args.size() > 1)
                     for (const QVariant& v : args[1].toList()) participants.push_back(v.toInt());
                   return std::make_unique<CamPage>(app::AppContext::current().scheduler(),
                                                    args.isEmpty() ? -1 : args[0].toInt(),
                                                    std::move(participants));
                 },
                 Transition::FadeIn, std::nullopt, std::nullopt},
  };
  return routes;
}
}  // namespace

const std::vector<RouteEntry>& RouterManager::routes() {
  static const std::vector<RouteEntry> table = buildRoutes();
  return table;
}
