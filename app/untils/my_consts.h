#pragma once

#include <chrono>

#include <QString>
#include <memory>

#include "engine/animation/curves.h"
#include "engine/ui/observable.h"

class QGraphicsObject;
class SoundManager;

/// Cross-screen shared values and flags, and the shared toast, dialog and time helpers, all in
/// the current application context. Touched only on the UI thread.
class MyConsts {
 public:
  // The shared values live in the current application context (see SharedValues for their
  // meaning and start values); each accessor reads and writes them there.
  static int& competitionId();
  static int& currentCompetitionId();
  static int& channelNumBlue();
  static int& channelNumYellow();
  static int& channelNumGreen();
  static bool& isToTopPage();
  static bool& isOnBoards();
  static bool& isFpvType();
  static bool& isAruco();
  static int& lapCount();
  static bool& isRaceStarted();
  static bool& isDialogOpen();

  /// Dialog card metrics in design units.
  static double toastWidth() { return 660; }
  static double toastBottomH() { return 50; }
  static double toastCornerRadius() { return 60; }
  /// Download progress of the in-app update, 0..100.
  static engine::Observable<double>& appOtaProgress();
  /// The sound effects of the current application context.
  static SoundManager& sounds();

  /// Shows `text` as a toast in the centre of the screen.
  static void showOkToast(const QString& text);
  /// The same, on screen for `display` (a message the operator must not miss).
  static void showOkToast(const QString& text, std::chrono::milliseconds display);
  /// Shows `content` as a modal layer above the current screen; returns at once. The layer takes
  /// ownership of `content`.
  static void showDialog(QGraphicsObject* content, bool barrierDismissible = true);
  /// Closes the top-most dialog (what a card's button does).
  static void closeDialog();
  /// Opacity and scale of a dialog at route animation value t: the opening form while
  /// isDialogOpen is true, the closing form once the result was delivered.
  struct DialogLook {
    double opacity;
    double scale;
  };
  static DialogLook dialogLook(double t);
  /// Formats seconds as "m:ss.cc".
  static QString timeToStr(double seconds);
};

/// Elastic-in easing: −a·2^(10(t−1))·sin(((t−1) − p/4)·2π/p).
engine::Curve MyElasticInCurve(double a = 2.0, double p = 0.6);
