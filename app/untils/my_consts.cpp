/*
 * Gives access to values held in the current application context and opens toasts and dialogs
 * through its hosts. The value accessors look the context up on every call and return references
 * into it, so code that keeps such a reference stays tied to the context it came from. One flag
 * links the dialog calls: showDialog raises it, the result callback lowers it, and dialogLook
 * reads it to pick the opening or the closing form. The time formatter and the elastic curve use
 * none of this state.
 */
#include "app/untils/my_consts.h"

#include <QGraphicsObject>
#include <cmath>

#include "app/managers/sound_manager.h"
#include "app/state/app_context.h"
#include "app/untils/ok_toast.h"
#include "engine/core/log.h"
#include "engine/ui/dialog_host.h"
#include "engine/ui/toast_host.h"

namespace {
SharedValues& values() {
  return app::AppContext::current().values();
}
}  // namespace

int& MyConsts::competitionId() {
  return values().competitionId;
}
int& MyConsts::currentCompetitionId() {
  return values().currentCompetitionId;
}
int& MyConsts::channelNumBlue() {
  return values().channelNumBlue;
}
int& MyConsts::channelNumYellow() {
  return values().channelNumYellow;
}
int& MyConsts::channelNumGreen() {
  return values().channelNumGreen;
}
bool& MyConsts::isToTopPage() {
  return values().isToTopPage;
}
bool& MyConsts::isOnBoards() {
  return values().isOnBoards;
}
bool& MyConsts::isFpvType() {
  return values().isFpvType;
}
bool& MyConsts::isAruco() {
  return values().isAruco;
}
int& MyConsts::lapCount() {
  return values().lapCount;
}
bool& MyConsts::isRaceStarted() {
  return values().isRaceStarted;
}
bool& MyConsts::isDialogOpen() {
  return values().isDialogOpen;
}
engine::Observable<double>& MyConsts::appOtaProgress() {
  return values().appOtaProgress;
}
SoundManager& MyConsts::sounds() {
  auto& context = app::AppContext::current();
  auto& slot = context.soundsSlot();
  // Created on first use and kept in the context's slot, so later calls under the same context get
  // the same manager.
  if (!slot) slot = std::make_shared<SoundManager>(context.scheduler());
  return *slot;
}

void MyConsts::showOkToast(const QString& text) {
  showOkToast(text, engine::ToastHost::kDefaultDisplay);
}

void MyConsts::showOkToast(const QString& text, std::chrono::milliseconds display) {
  auto& context = app::AppContext::current();
  // Without screens the text goes to the log instead. The OkToast is built only after this check,
  // so none is left without an owner.
  if (!context.hasScreens()) {
    engine::logLine("toast", text);
    return;
  }
  context.toasts().show(new OkToast(text), display);
}

MyConsts::DialogLook MyConsts::dialogLook(double t) {
  if (isDialogOpen()) {
    static const engine::Curve back = engine::curves::easeOutBack();
    // The scale runs on the back curve, which rises above 1 before settling, so the card briefly
    // grows past full size; a curve value of 1.1 gives 0.6 + 0.44 = 1.04.
    return {t, 0.6 + 0.4 * back(t)};
  }
  static const engine::Curve quartFlipped = engine::curves::easeOutQuart().flipped();
  const double u = quartFlipped(t);
  // Opacity and scale share u here, so they move together: u = 0.5 gives half opacity at scale
  // 0.8.
  return {u, 0.6 + 0.4 * u};
}

void MyConsts::showDialog(QGraphicsObject* content, bool barrierDismissible) {
  auto& context = app::AppContext::current();
  if (!context.hasScreens() || !content) {
    // Ownership was already handed over by the call, so content that cannot be shown is deleted
    // here; deleting null does nothing.
    delete content;
    return;
  }
  // Raised before the dialog opens, so the first transition step already takes the opening form.
  isDialogOpen() = true;
  engine::DialogOptions options;
  options.barrierColor = QColor::fromRgba(0xB3040404);  // 0xFF040404 at 70 %
  options.barrierDismissible = barrierDismissible;
  options.duration = engine::Millis(300);
  options.transition = [](QGraphicsItem& item, double t) {
    const DialogLook look = dialogLook(t);
    // Only the opacity is clamped to 0..1; the scale must be free to pass 1 for the overshoot.
    item.setOpacity(std::clamp(look.opacity, 0.0, 1.0));
    item.setScale(look.scale);
  };
  options.onResult = [] { isDialogOpen() = false; };
  context.dialogs().open(content, std::move(options));
}

void MyConsts::closeDialog() {
  auto& context = app::AppContext::current();
  if (context.hasScreens()) context.dialogs().closeTop();
}

QString MyConsts::timeToStr(double seconds) {
  // Work in whole hundredths so a rest that rounds up to 10.00 or 60.00 carries over instead of
  // printing "0:010.00" or "0:60.00".
  const long long hundredths = std::llround(seconds * 100.0);
  // Rounds down for negative input too, so the rest stays within 0 to 59.99: -50 hundredths give
  // minute -1 and a rest of 59.50.
  long long minutes = hundredths >= 0 ? hundredths / 6000 : -((-hundredths + 5999) / 6000);
  const double rest = double(hundredths - minutes * 6000) / 100.0;
  const QString restText = QString::number(rest, 'f', 2);
  // The number is not padded by itself, so a rest below 10 gets its zero here: 65.25 s is 6525
  // hundredths, minute 1, rest 5.25, printed as "1:05.25".
  const QString text = QString::number(minutes) + (rest >= 10 ? ":" : ":0") + restText;
  engine::logText("time======" + QString::number(seconds) + "======" + text);
  return text;
}

engine::Curve MyElasticInCurve(double a, double p) {
  return engine::Curve(
      [a, p](double t) {
        const double e = 10.0 * (t - 1.0);
        const double power = std::exp2(e);
        // At t = 1 the power is 1 and the sine is sin(-π/2) = -1, so the curve ends at a; at t = 0
        // the power has shrunk to 1/1024.
        return -a * power * std::sin(((t - 1.0) - p / 4.0) * 2.0 * M_PI / p);
      },
      "ElasticInCurve(" + QString::number(p).toStdString() + ")");
}
