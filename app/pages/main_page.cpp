#include "app/pages/main_page.h"

#include "app/managers/sound_manager.h"
#include "app/pages/competition_page01.h"
#include "app/untils/my_consts.h"

MainPage::MainPage(engine::Scheduler& scheduler)
    : Page(scheduler), board_(new CompetitionPage01(this)) {}

void MainPage::soundsPreload() {
  // The chain belongs to this screen: a closed main page loads nothing more.
  scope().adopt(MyConsts::sounds().preloadInOrder(SoundManager::effects()));
}

void MainPage::onOpen() {
  MyConsts::sounds().mainPageOpened();
  soundsPreload();
  board_->open();
}

void MainPage::onClose() {
  board_->close();
  // Old main pages close when the navigator trims its history while a newer one (and the race
  // it leads to) still needs the sounds: only the last main page to close releases them.
  if (MyConsts::sounds().mainPageClosed() == 0) MyConsts::sounds().dispose();
}

void MainPage::onLayout(QSizeF viewSize) {
  board_->setViewSize(viewSize);
}
