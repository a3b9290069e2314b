/*
 * Defines the table that maps route names to screen factories, each with its transition and an
 * optional duration and curve. The table is built once, on the first request, and holds factories
 * rather than pages, so a page is made only when its factory is called. Plain screens share one
 * template, while routes that read arguments or need a random number have their own lambdas. All
 * of them look up the application context at call time.
 */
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

// A screen that takes no arguments, built over the current application context: the one place
// the screens get the context from.
template <class Screen>
decltype(RouteEntry::factory) screen() {
  // The context is fetched inside the lambda, not when the table is built. The table outlives any
  // single context, so a reference captured here would dangle once that context was gone.
  return [](const QVariantList&) -> std::unique_ptr<engine::Page> {
    return std::make_unique<Screen>(app::AppContext::current());
  };
}

std::vector<RouteEntry> buildRoutes() {
  const Millis ms700(700), ms1000(1000);
  // The last two fields are duration and curve; std::nullopt means the route sets none of its own.
  std::vector<RouteEntry> routes = {
      RouteEntry{"/userLogin", screen<UserQrcodeLoginPage>(), Transition::FadeIn, ms700,
                 std::nullopt},
      RouteEntry{"/login", screen<LoginPage>(), Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/scanPage", screen<ScanPage>(), Transition::Fade, std::nullopt, std::nullopt},
      RouteEntry{"/main", screen<MainPage>(), Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/topPage", screen<CompetitionPage02>(), Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/video", screen<MainVideo>(), Transition::FadeIn, ms1000, curves::easeOutCubic()},
      RouteEntry{"/video02",
                 [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                   auto& context = app::AppContext::current();
                   // Drawn each time the factory runs, so opening the route again can pass a
                   // different number. It comes from the context's VideoMedia, which is a
                   // replaceable slot.
                   const int randomNum = VideoMedia::of(context).randomInt(3);
                   return std::make_unique<MainVideo02>(context, randomNum);
                 },
                 Transition::FadeIn, ms1000, curves::easeOutCubic()},
      RouteEntry{"/video03",
                 [](const QVariantList& arguments) -> std::unique_ptr<engine::Page> {
                   // The list is handed on as it came; reading and checking it is left to the
                   // screen class.
                   return MainVideo03::fromArguments(app::AppContext::current(), arguments);
                 },
                 Transition::FadeIn, ms1000, curves::easeOutCubic()},
      RouteEntry{"/finalMatch", screen<CompetitionPage03>(), Transition::FadeIn, std::nullopt,
                 std::nullopt},
      RouteEntry{"/top3Page", screen<CompetitionPage04>(), Transition::FadeIn, ms700, std::nullopt},
      RouteEntry{"/CompetitionDetailPage",
                 [](const QVariantList& arguments) -> std::unique_ptr<engine::Page> {
                   return CompetitionDetailPage::fromArguments(app::AppContext::current(),
                                                               arguments);
                 },
                 Transition::FadeIn, std::nullopt, std::nullopt},
      RouteEntry{"/competitionDetailCameraPage",
                 [](const QVariantList& args) -> std::unique_ptr<engine::Page> {
                   // [group code, participant positions or rankings]
                   std::vector<int> participants;
                   // The second argument is optional, and without it the participant list stays
                   // empty. Arguments [2, [1, 3]] give group 2 with participants 1 and 3.
                   // QVariant::toInt() turns an entry that is not a number into 0 rather than
                   // skipping it.
                   if (args.size() > 1)
                     for (const QVariant& v : args[1].toList()) participants.push_back(v.toInt());
                   // An empty argument list gives group -1, so the page is still built when the
                   // route is opened without arguments.
                   return std::make_unique<CamPage>(app::AppContext::current(),
                                                    args.isEmpty() ? -1 : args[0].toInt(),
                                                    std::move(participants));
                 },
                 Transition::FadeIn, std::nullopt, std::nullopt},
  };
  return routes;
}
}  // namespace

const std::vector<RouteEntry>& RouterManager::routes() {
  // A function-local static is built on the first call and lives until the process ends, so the
  // returned reference stays valid for callers that keep it.
  static const std::vector<RouteEntry> table = buildRoutes();
  return table;
}
