/*
 * Carries a group code and participant numbers across a short clip. fromArguments parses the
 * loosely typed route arguments into optionals, the constructor keeps them, and leadOn chooses a
 * route by the flags as they stand when the countdown ends. Towards a group page it packs both
 * values back into variants; towards the boards it passes neither.
 */
#include "app/pages/main_video03.h"

#include "app/state/app_context.h"

#include "app/managers/router_manager.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {

std::optional<int> video03Code(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// Gives the whole list or nothing: one item that does not convert to an int rejects all of it,
// while an empty list stays an empty list.
std::optional<QList<int>> video03Numbers(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  if (v.canConvert<QList<int>>() && v.metaType() == QMetaType::fromType<QList<int>>())
    return v.value<QList<int>>();
  if (!v.canConvert<QVariantList>()) return std::nullopt;
  QList<int> out;
  for (const QVariant& item : v.toList()) {
    bool ok = false;
    const int n = item.toInt(&ok);
    if (!ok) return std::nullopt;
    out.push_back(n);
  }
  return out;
}

QString video03NumbersText(const std::optional<QList<int>>& list) {
  if (!list) return QStringLiteral("null");
  QStringList parts;
  for (int n : *list) parts << QString::number(n);
  return "[" + parts.join(", ") + "]";
}

// Absent numbers become a null variant, not an empty list, so the two remain distinct in the route
// arguments.
QVariant video03NumbersVariant(const std::optional<QList<int>>& list) {
  if (!list) return QVariant();
  QVariantList out;
  for (int n : *list) out << n;
  return out;
}

}  // namespace

MainVideo03::MainVideo03(app::AppContext& context, std::optional<int> competitionId,
                         std::optional<QList<int>> numbers)
    : MainVideoBase(context, kClips, 0, kTicks),
      competitionId_(competitionId),
      numbers_(std::move(numbers)) {}

std::unique_ptr<MainVideo03> MainVideo03::fromArguments(app::AppContext& context,
                                                        const QVariantList& arguments) {
  // value() gives an invalid variant for a missing entry, so a short argument list reads as absent
  // values.
  return std::make_unique<MainVideo03>(context, video03Code(arguments.value(0)),
                                       video03Numbers(arguments.value(1)));
}

void MainVideo03::leadOn() {
  if (MyConsts::isOnBoards()) {
    // An absent code compares unequal to -1 and so leads to "/finalMatch".
    RouterManager::toNamed(competitionId_ == -1 ? QStringLiteral("/main")
                                                : QStringLiteral("/finalMatch"));
    return;
  }
  engine::logText("widget.competitionId====" +
                  (competitionId_ ? QString::number(*competitionId_) : QStringLiteral("null")) +
                  "====" + video03NumbersText(numbers_));
  const QVariant id = competitionId_ ? QVariant(*competitionId_) : QVariant();
  RouterManager::toNamed(MyConsts::isFpvType() ? QStringLiteral("/competitionDetailCameraPage")
                                               : QStringLiteral("/CompetitionDetailPage"),
                         {id, video03NumbersVariant(numbers_)});
}
